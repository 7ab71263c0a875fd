#pragma once

#include "media/PathItem.h"
#include "media/PictureList.h"
#include "media/ThumbnailTicket.h"

#include <QString>
#include <QVector>

#include <optional>

class ThumbnailService;

// What one phone's connection remembers from one request to the next; the commands
// read and change it. It starts empty with every connection and goes with it.
struct ClientSession
{
    // `peer` is the phone's address as log lines show it.
    ClientSession(const QString &peer, ThumbnailService &thumbnails)
        : peer(peer), thumbnails(thumbnails)
    {
    }

    // Names the phone by the user it logged in as, at its address.
    void setClientInfo(const QString &userName)
    {
        name = userName;
        address = peer;
    }

    // Takes every entry equal to `path` out of the picture stream; the stream position
    // is left as it is.
    void removeFromPathList(const QString &path) { pathList.removeAll(path); }

    const QString peer;

    // The login, as the list of phones shows it, and the token issued to this connection.
    QString name;
    QString address;
    std::optional<quint64> token;

    // The flat stream of pictures: those still offered, the next one to look at, and the
    // shared folder the stream was made for.
    PictureList pathList;
    int pathIndex = 0;
    QString pathListFolder;

    // The folder listing: the entries not sent yet, and the shared folder it was made in.
    QVector<PathItem> pendingItems;
    QString pendingFolder;

    // The pictures of this phone made ahead of its thumbnail requests.
    ThumbnailTicket thumbnails;
};
