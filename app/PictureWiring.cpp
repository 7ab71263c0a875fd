#include "app/PictureWiring.h"

#include "media/NamePatterns.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "ui/MyGlobalObject.h"

void connectPictureSwitch(MyGlobalObject &global, PictureLibrary &library,
                          PathCacheWork &cacheWorker, ThumbnailCache &thumbnails)
{
    QObject::connect(&global, &MyGlobalObject::modernPicturesChanged, &global,
                     [&global, &library, &cacheWorker, &thumbnails] {
                         library.setPictureNames(pictureNameFilters(global.modernPictures()));
                         thumbnails.clear();
                         QMetaObject::invokeMethod(&cacheWorker, "loadCache", Qt::QueuedConnection);
                     });
}
