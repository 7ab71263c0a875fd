/*
 * Connects a share's folder and picture-switch signals to the cache worker, the search engine and
 * the picture library. Each handler runs in its context object's thread: the engine's for
 * setFolder, the share's for the switch.
 */
#include "app/ShareWiring.h"

#include "base/ShareSettings.h"
#include "media/NamePatterns.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "search/SearchEngineProcess.h"

void followShare(ShareSettings &share, PictureLibrary &library, PathCacheWork &cacheWorker,
                 ThumbnailCache &thumbnails, SearchEngineProcess &engine)
{
    // Queued, so the folder is walked on the cache worker's thread rather than in the thread that
    // emits.
    QObject::connect(&share, &ShareSettings::folderChanged, &cacheWorker, &PathCacheWork::loadCache,
                     Qt::QueuedConnection);
    QObject::connect(&share, &ShareSettings::folderChanged, &engine,
                     [&engine, &share] { engine.setFolder(share.folder()); });
    QObject::connect(&share, &ShareSettings::modernPicturesChanged, &share,
                     [&share, &library, &cacheWorker, &thumbnails] {
                         library.setPictureNames(pictureNameFilters(share.modernPictures()));
                         thumbnails.clear();
                         // Queued by name onto the worker's thread, after the library and the
                         // thumbnails have changed.
                         QMetaObject::invokeMethod(&cacheWorker, "loadCache", Qt::QueuedConnection);
                     });
}
