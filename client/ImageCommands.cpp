#include "client/ImageCommands.h"

#include "base/ShareSettings.h"
#include "base/SharedFolder.h"
#include "base/ThreadId.h"
#include "client/BrowseCommands.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"
#include "media/FolderReader.h"
#include "media/ServedFile.h"

#include <QDebug>

#include <cstring>
#include <vector>

namespace ImageCommands {

namespace {

constexpr int statusEntryHeaderSize = 10;

void logThumbnail(const char *text, const QString &path)
{
    qDebug() << "[" << threadId() << "]" << text << path;
}

// Everything about a path is looked up on its checked form; what is missing, hidden,
// outside the shared folder or neither a folder nor a regular file is Unavailable.
ImageSyncStatus entryStatus(ClientDataHandler &handler, const QString &fullPath, quint64 phoneTime,
                            const QString &folder)
{
    const std::optional<QString> path = sharedPath(fullPath, folder);
    if (!path)
        return Unavailable;
    const std::optional<qint64> modified = FolderReader::modifiedMs(*path);
    if (!modified) {
        BrowseCommands::removeFromPathList(handler, *path);
        return Unavailable;
    }
    if (phoneTime >= static_cast<quint64>(*modified)) {
        BrowseCommands::removeFromPathList(handler, *path);
        return UpToDate;
    }
    return Modified;
}

// Fills `statuses` entry by entry; an entry that does not lie wholly inside the
// payload, and every entry after it, stays Unavailable.
void reconcileEntries(ClientDataHandler &handler, std::vector<quint8> &statuses)
{
    const int size = static_cast<int>(handler.getMsgSize());
    const QString folder = handler.services.share.folder();
    QString currentDir;
    int offset = 10;
    for (quint8 &status : statuses) {
        if (offset + statusEntryHeaderSize > size)
            return;
        const quint64 phoneTime = handler.readU64(4 + offset);
        const int nameLength = handler.readU16(4 + offset + 8);
        if (offset + statusEntryHeaderSize + nameLength > size)
            return;
        const QString name =
            QString::fromUtf8(handler.payload() + offset + statusEntryHeaderSize, nameLength);
        offset += statusEntryHeaderSize + nameLength;
        if (name.startsWith('/')) {
            currentDir = name.left(name.lastIndexOf('/') + 1);
            qDebug() << "ClientConnection::onReadReady " << threadId()
                     << " PC_UDATE_IMAGE_STATUS currentDir " << currentDir;
        }
        const QString fullPath = name.startsWith('/') ? name : currentDir + name;
        status = entryStatus(handler, fullPath, phoneTime, folder);
    }
}

} // namespace

void getThumbnail(ClientDataHandler &handler)
{
    const QString path = handler.payloadText(8);
    const std::optional<QString> checked = sharedPath(path, handler.services.share.folder());
    const std::optional<ServedFile> file = checked ? openServedFile(*checked) : std::nullopt;
    if (!file) {
        logThumbnail("ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE failed ", path);
        handler.sendReply(PC_GET_THUMBNAIL_IMAGE, 0);
        return;
    }
    bool reused = false;
    const QByteArray bytes = handler.thumbnails.thumbnail(*checked, *file, reused);
    logThumbnail(reused
                     ? "ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE found cache for "
                     : "ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE not found cache for ",
                 path);
    logThumbnail("ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE success ", path);
    handler.sendReply(PC_GET_THUMBNAIL_IMAGE, 0, bytes);
}

void getLastModifiedTime(ClientDataHandler &handler)
{
    const QString path = handler.payloadText(0);
    const std::optional<QString> checked = sharedPath(path, handler.services.share.folder());
    const qint64 time = checked ? fileModifiedMs(*checked) : 0;
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_IMAGE_LAST_MD_TIME "
             << path << ", date " << static_cast<quint64>(time);
    handler.writeU64(4, static_cast<quint64>(time));
    handler.sendReply(PC_UDATE_IMAGE_STATUS, 8);
}

void updateImageStatus(ClientDataHandler &handler)
{
    const quint16 count = handler.getMsgSize() >= 10 ? handler.readU16(4 + 8) : 0;
    qDebug() << "ClientConnection::onReadReady " << threadId()
             << " PC_UDATE_IMAGE_STATUS REQ count " << count;
    std::vector<quint8> statuses(count, Unavailable);
    reconcileEntries(handler, statuses);
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_UDATE_IMAGE_STATUS "
             << count;
    handler.writeU16(4, count);
    if (count > 0)
        std::memcpy(handler.payload() + 2, statuses.data(), count);
    handler.sendReply(PC_UDATE_IMAGE_STATUS, 2u + count);
}

} // namespace ImageCommands
