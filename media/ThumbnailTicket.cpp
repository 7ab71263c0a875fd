/*
 * Forwards a connection's calls to the shared service with the ticket's own address as its phone;
 * only a ticket that ever queued has its queue dropped.
 */
#include "media/ThumbnailTicket.h"

#include "media/ThumbnailService.h"

ThumbnailTicket::~ThumbnailTicket()
{
    if (used)
        service.forget(this);
}

void ThumbnailTicket::prefetch(const QStringList &paths, bool newListing)
{
    used = true;
    service.prefetch(this, paths, newListing);
}

QByteArray ThumbnailTicket::thumbnail(const QString &path, const ServedFile &file, bool &reused)
{
    return service.thumbnail(this, path, file, reused);
}
