#include "media/PathCacheWork.h"

#include "base/Settings.h"
#include "media/PictureLibrary.h"

void PathCacheWork::loadCache()
{
    library.load(searchFolder());
}
