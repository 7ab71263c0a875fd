#pragma once

#include <QByteArray>
#include <QStringList>

class ServedFile;
class ThumbnailService;

// One connection's place in the shared thumbnail pool: the pictures it queues are made
// ahead of its requests, and whatever it still has queued is dropped when it goes.
class ThumbnailTicket
{
public:
    // `service` must outlive the ticket.
    explicit ThumbnailTicket(ThumbnailService &service) : service(service) {}
    ~ThumbnailTicket();
    ThumbnailTicket(const ThumbnailTicket &) = delete;
    ThumbnailTicket &operator=(const ThumbnailTicket &) = delete;

    // See ThumbnailService::prefetch() and ThumbnailService::thumbnail().
    void prefetch(const QStringList &paths, bool newListing);
    QByteArray thumbnail(const QString &path, const ServedFile &file, bool &reused);

private:
    ThumbnailService &service;
    bool used = false;
};
