#include "media/ThumbnailTicket.h"

#include "media/ThumbnailService.h"

ThumbnailTicket::~ThumbnailTicket()
{
    if (used)
        ThumbnailService::shared().forget(this);
}

void ThumbnailTicket::prefetch(const QStringList &paths, bool newListing)
{
    used = true;
    ThumbnailService::shared().prefetch(this, paths, newListing);
}

QByteArray ThumbnailTicket::thumbnail(const QString &path, const ServedFile &file, bool &reused)
{
    return ThumbnailService::shared().thumbnail(this, path, file, reused);
}
