#include "client/BrowseCommands.h"

#include "base/ShareSettings.h"
#include "base/SharedFolder.h"
#include "base/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"
#include "media/ListFolder.h"
#include "media/NamePatterns.h"
#include "media/PictureLibrary.h"
#include "media/ServedFile.h"

#include <QDebug>

#include <cstring>

namespace BrowseCommands {

namespace {

constexpr int maxBatch = 100;
constexpr qint64 maxMessageSize = 0xFFFFFF;
constexpr int recordHeaderSize = 11;
constexpr int pathOnePrefixSize = 10;

// Whether the file, together with its path prefix, fits in one message.
bool fitsOneMessage(const ServedFile &file, int pathBytes)
{
    return file.size() <= maxMessageSize - pathOnePrefixSize - pathBytes;
}

// Writes one folder record at payload offset `offset`; returns the offset after it,
// or -1 when the record does not fit into the message buffer.
int writeRecord(ClientDataHandler &handler, int offset, const PathItem &item)
{
    const QByteArray path = item.path.toUtf8();
    const int end = offset + recordHeaderSize + path.size();
    if (end > ClientDataHandler::payloadCapacity || path.size() > 0xFFFF)
        return -1;
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST_START: type "
             << item.type << ", " << static_cast<quint64>(item.modifiedMs) << ", " << item.path;
    handler.payload()[offset] = static_cast<char>(item.type);
    handler.writeU64(4 + offset + 1, static_cast<quint64>(item.modifiedMs));
    handler.writeU16(4 + offset + 9, static_cast<quint16>(path.size()));
    std::memcpy(handler.payload() + offset + recordHeaderSize, path.constData(), path.size());
    return end;
}

// Sends the file's time, path and content, the content straight from the file; false,
// with nothing sent, when it would not fit in one message.
bool sendPathOne(ClientDataHandler &handler, const QString &path, const ServedFile &file)
{
    const QByteArray pathBytes = path.toUtf8();
    if (pathBytes.size() > 0xFFFF || !fitsOneMessage(file, pathBytes.size()))
        return false;
    handler.writeU64(4, static_cast<quint64>(file.modifiedMs()));
    handler.writeU16(4 + 8, static_cast<quint16>(pathBytes.size()));
    std::memcpy(handler.payload() + pathOnePrefixSize, pathBytes.constData(), pathBytes.size());
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: path " << path
             << ", size " << file.size() << ", total "
             << file.size() + pathBytes.size() + pathOnePrefixSize;
    handler.sendFileReply(PC_GET_PATH_ONE, pathOnePrefixSize + pathBytes.size(), file);
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE done";
    return true;
}

// The pictures among the entries just sent, whose thumbnails the phone asks for next.
QStringList picturesOf(const QVector<PathItem> &items, int count, bool modernPictures)
{
    QStringList pictures;
    for (int i = 0; i < count; ++i) {
        const PathItem &item = items.at(i);
        if (item.type == File && isPictureName(item.path, modernPictures))
            pictures.append(item.path);
    }
    return pictures;
}

void sendNothing(ClientDataHandler &handler)
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: path "
             << QString();
    handler.sendReply(PC_GET_PATH_ONE, 0);
}

// The reply names the file by the checked path it was read from.
void sendExplicitPath(ClientDataHandler &handler, const QString &path)
{
    const std::optional<QString> checked = sharedPath(path, handler.services.share.folder());
    const std::optional<ServedFile> file = checked ? openServedFile(*checked) : std::nullopt;
    if (!file || !sendPathOne(handler, *checked, *file))
        sendNothing(handler);
}

// A stream made for another shared folder than the current one is over: the phone
// learns so from the empty reply and asks for a new list.
void sendNextInStream(ClientDataHandler &handler)
{
    if (handler.pathListFolder != handler.services.share.folder())
        handler.pathList.clear();
    while (handler.pathIndex < handler.pathList.size()) {
        const QString path = handler.pathList.at(handler.pathIndex);
        qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: total "
                 << handler.pathList.size() << ", now " << handler.pathIndex << " " << path;
        ++handler.pathIndex;
        const std::optional<ServedFile> file = openServedFile(path);
        if (!file) {
            qDebug() << "ClientConnection::onReadReady " << threadId()
                     << " PC_GET_PATH_ONE: skip not exist " << path;
            continue;
        }
        if (sendPathOne(handler, path, *file))
            return;
        qDebug() << "ClientConnection::onReadReady " << threadId()
                 << " PC_GET_PATH_ONE: skip unreadable or too large " << path;
    }
    sendNothing(handler);
}

} // namespace

void getCurrentPath(ClientDataHandler &handler)
{
    const QString folder = handler.services.share.folder();
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_CURRENT_PATH: path "
             << folder;
    handler.sendReply(PC_GET_CURRENT_PATH, 0, folder.toUtf8());
}

void getPathList(ClientDataHandler &handler)
{
    const QString folder = handler.services.share.folder();
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST " << folder;
    handler.pathList.clear();
    handler.pathIndex = 0;
    handler.pathListFolder = folder;
    handler.pathList.assign(handler.services.pictures.pictures(folder));
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST: found "
             << handler.pathList.size();
    handler.writeU64(4, static_cast<quint64>(handler.pathList.size()));
    handler.sendReply(PC_GET_PATH_LIST, 8);
}

void getPathListStart(ClientDataHandler &handler)
{
    const QString root = handler.services.share.folder();
    const bool newListing = handler.getMsgSize() > 8;
    if (newListing) {
        const QString folder = handler.payloadText(8);
        qDebug() << "ClientConnection::onReadReady " << threadId()
                 << " PC_GET_PATH_LIST_START: path " << folder;
        const std::optional<QString> checked = sharedPath(folder, root);
        handler.pendingItems = checked
                                   ? listFolder(*checked, handler.services.share.modernPictures())
                                   : QVector<PathItem>();
        handler.pendingFolder = root;
    } else if (handler.pendingFolder != root) {
        // Listed in another shared folder than the current one: the phone starts again.
        handler.pendingItems.clear();
    }
    const int batchSize = std::min<int>(handler.pendingItems.size(), maxBatch);
    int offset = 1;
    int written = 0;
    // A batch ends early when the next record would not fit; the rest stays pending.
    for (; written < batchSize; ++written) {
        const int next = writeRecord(handler, offset, handler.pendingItems.at(written));
        if (next < 0)
            break;
        offset = next;
    }
    handler.payload()[0] = static_cast<char>(written);
    handler.sendReply(PC_GET_PATH_LIST_START, offset);
    qDebug() << "ClientConnection::onReadReady " << threadId()
             << " PC_GET_PATH_LIST_START: written " << 4 + offset << ", item " << written
             << ", batchSize " << batchSize;
    handler.thumbnails.prefetch(
        picturesOf(handler.pendingItems, written, handler.services.share.modernPictures()),
        newListing);
    handler.pendingItems.remove(0, written);
}

void getPathOne(ClientDataHandler &handler)
{
    if (handler.getMsgSize() >= 9)
        sendExplicitPath(handler, handler.payloadText(8));
    else
        sendNextInStream(handler);
}

void removeFromPathList(ClientDataHandler &handler, const QString &path)
{
    handler.pathList.removeAll(path);
}

} // namespace BrowseCommands
