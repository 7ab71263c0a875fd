#include "media/PathCacheWork.h"

#include "app/Settings.h"
#include "media/PictureLibrary.h"

void PathCacheWork::loadCache()
{
    library.load(searchFolder());
}
