#pragma once

#include <QByteArray>
#include <QCache>
#include <QMutex>
#include <QString>

// Which content of which picture a thumbnail was made from: a picture edited in place
// keeps its path but changes its time or its size.
struct ThumbnailKey
{
    QString path;
    qint64 modifiedMs;
    qint64 size;
};

// Encoded thumbnails, shared by every connection. Holds up to 1000 pictures, one
// thumbnail each, and drops the least recently used first. Safe from any thread;
// decoding is left to the caller, outside the lock.
class ThumbnailCache
{
public:
    // On a hit (the same path, time and size), copies the entry into bytes, makes it the
    // most recently used and returns true.
    bool lookup(const ThumbnailKey &key, QByteArray &bytes);
    // Stores bytes for key, replacing whatever the cache held for its path.
    void insert(const ThumbnailKey &key, const QByteArray &bytes);
    // Forgets every thumbnail.
    void clear();

private:
    struct Entry
    {
        qint64 modifiedMs;
        qint64 size;
        QByteArray bytes;
    };

    QMutex mutex;
    QCache<QString, Entry> entries{1000};
};
