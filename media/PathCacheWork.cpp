/*
 * Passes the current shared folder to PictureLibrary::load().
 */
#include "media/PathCacheWork.h"

#include "base/ShareSettings.h"
#include "media/PictureLibrary.h"

void PathCacheWork::loadCache()
{
    library.load(share.folder());
}
