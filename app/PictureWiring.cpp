/*
 * Connects the picture-type switch to the library, the thumbnail cache and the cache worker. The
 * library and thumbnails change in the share's thread.
 */
#include "app/PictureWiring.h"

#include "base/ShareSettings.h"
#include "media/NamePatterns.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"

void connectPictureSwitch(ShareSettings &share, PictureLibrary &library, PathCacheWork &cacheWorker,
                          ThumbnailCache &thumbnails)
{
    QObject::connect(&share, &ShareSettings::modernPicturesChanged, &share,
                     [&share, &library, &cacheWorker, &thumbnails] {
                         library.setPictureNames(pictureNameFilters(share.modernPictures()));
                         thumbnails.clear();
                         // Called by name, so loadCache must stay a slot or invokable; queued onto
                         // the worker's thread.
                         QMetaObject::invokeMethod(&cacheWorker, "loadCache", Qt::QueuedConnection);
                     });
}
