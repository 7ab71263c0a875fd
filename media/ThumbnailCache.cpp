#include "media/ThumbnailCache.h"

#include <QMutexLocker>

ThumbnailCache thumbnailCache;

bool ThumbnailCache::lookup(const QString &path, QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    const QByteArray *entry = entries.object(path);
    if (!entry)
        return false;
    bytes = *entry;
    return true;
}

void ThumbnailCache::insert(const QString &path, const QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    entries.insert(path, new QByteArray(bytes), 1);
}
