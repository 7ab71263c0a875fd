#pragma once

#include <QByteArray>
#include <QStringList>

class ServedFile;

// One connection's place in the shared thumbnail pool: the pictures it queues are made
// ahead of its requests, and whatever it still has queued is dropped when it goes.
class ThumbnailTicket
{
public:
    ThumbnailTicket() = default;
    ~ThumbnailTicket();
    ThumbnailTicket(const ThumbnailTicket &) = delete;
    ThumbnailTicket &operator=(const ThumbnailTicket &) = delete;

    // See ThumbnailService::prefetch() and ThumbnailService::thumbnail().
    void prefetch(const QStringList &paths, bool newListing);
    QByteArray thumbnail(const QString &path, const ServedFile &file, bool &reused);

private:
    bool used = false;
};
