/*
 * Keeps thumbnails in a QCache under a mutex, keyed by path alone. Time and size are checked on
 * lookup, so an entry for older content misses but stays until it is replaced or dropped.
 */
#include "media/ThumbnailCache.h"

#include <QMutexLocker>

bool ThumbnailCache::lookup(const ThumbnailKey &key, QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    const Entry *entry = entries.object(key.path);
    if (!entry || entry->modifiedMs != key.modifiedMs || entry->size != key.size)
        return false;
    bytes = entry->bytes;
    return true;
}

void ThumbnailCache::insert(const ThumbnailKey &key, const QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    entries.insert(key.path, new Entry{key.modifiedMs, key.size, bytes}, 1);
}

void ThumbnailCache::clear()
{
    QMutexLocker lock(&mutex);
    entries.clear();
}
