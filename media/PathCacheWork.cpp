#include "media/PathCacheWork.h"

#include "app/Settings.h"
#include "media/PathCache.h"

#include <QMutexLocker>

void PathCacheWork::loadCache()
{
    QMutexLocker lock(&pathCacheMutex);
    const QString folder = searchFolder();
    if (folder != pathCacheRoot)
        rebuildPathCache(folder, read);
}

void PathCacheWork::reloadCache()
{
    QMutexLocker lock(&pathCacheMutex);
    rebuildPathCache(searchFolder(), read);
}
