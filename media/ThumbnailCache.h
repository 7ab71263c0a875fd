#pragma once

#include <QByteArray>
#include <QCache>
#include <QMutex>
#include <QString>

// Encoded thumbnails by picture path, shared by every connection. Holds up to 1000
// entries and drops the least recently used first. Safe from any thread; decoding is
// left to the caller, outside the lock.
class ThumbnailCache
{
public:
    // On a hit, copies the entry into bytes, makes it the most recently used and
    // returns true.
    bool lookup(const QString &path, QByteArray &bytes);
    // Stores bytes for path, replacing any entry it already has.
    void insert(const QString &path, const QByteArray &bytes);

private:
    QMutex mutex;
    QCache<QString, QByteArray> entries{1000};
};

extern ThumbnailCache thumbnailCache;
