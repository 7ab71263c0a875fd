#include "app/PictureWiring.h"

#include "media/PathCacheWork.h"
#include "media/ThumbnailCache.h"
#include "ui/MyGlobalObject.h"

void connectPictureSwitch(MyGlobalObject &global, PathCacheWork &cacheWorker,
                          ThumbnailCache &thumbnails)
{
    QObject::connect(&global, &MyGlobalObject::modernPicturesChanged, &cacheWorker,
                     &PathCacheWork::reloadCache, Qt::QueuedConnection);
    QObject::connect(&global, &MyGlobalObject::modernPicturesChanged, &global,
                     [&thumbnails] { thumbnails.clear(); });
}
