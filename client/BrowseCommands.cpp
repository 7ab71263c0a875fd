#include "client/BrowseCommands.h"

#include "app/Settings.h"
#include "app/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"
#include "media/FolderChange.h"
#include "media/PathCache.h"
#include "media/SharedFolder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace BrowseCommands {

namespace {

constexpr int maxBatch = 100;
constexpr qint64 maxMessageSize = 0xFFFFFF;
constexpr int recordHeaderSize = 11;
constexpr int pathOnePrefixSize = 10;

// Opens the file for sending; false when it cannot be opened, or would not fit,
// together with its path prefix, in one message.
bool openWholeFile(QFile &file, int pathBytes)
{
    const qint64 limit = maxMessageSize - pathOnePrefixSize - pathBytes;
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.size() <= limit;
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

void sendPathOne(ClientDataHandler &handler, const QString &path, QFile &file)
{
    const QByteArray pathBytes = path.toUtf8();
    const qint64 size = file.size();
    handler.writeU64(4, static_cast<quint64>(fileModifiedMs(path)));
    handler.writeU16(4 + 8, static_cast<quint16>(pathBytes.size()));
    std::memcpy(handler.payload() + pathOnePrefixSize, pathBytes.constData(), pathBytes.size());
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: path " << path
             << ", size " << size << ", total " << size + pathBytes.size() + pathOnePrefixSize;
    handler.sendFileReply(PC_GET_PATH_ONE, pathOnePrefixSize + pathBytes.size(), file.handle(),
                          size);
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE done";
}

void sendNothing(ClientDataHandler &handler)
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: path "
             << QString();
    handler.sendReply(PC_GET_PATH_ONE, 0);
}

void sendExplicitPath(ClientDataHandler &handler, const QString &path)
{
    QFile file(path);
    if (isInsideFolder(path, searchFolder()) && QFileInfo::exists(path) &&
        openWholeFile(file, path.toUtf8().size()))
        sendPathOne(handler, path, file);
    else
        sendNothing(handler);
}

void sendNextInStream(ClientDataHandler &handler)
{
    while (handler.pathIndex < handler.pathList.size()) {
        const QString path = handler.pathList.at(handler.pathIndex);
        qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: total "
                 << handler.pathList.size() << ", now " << handler.pathIndex << " " << path;
        ++handler.pathIndex;
        if (!QFileInfo::exists(path)) {
            qDebug() << "ClientConnection::onReadReady " << threadId()
                     << " PC_GET_PATH_ONE: skip not exist " << path;
            continue;
        }
        QFile file(path);
        if (openWholeFile(file, path.toUtf8().size())) {
            sendPathOne(handler, path, file);
            return;
        }
        qDebug() << "ClientConnection::onReadReady " << threadId()
                 << " PC_GET_PATH_ONE: skip unreadable or too large " << path;
    }
    sendNothing(handler);
}

} // namespace

void getCurrentPath(ClientDataHandler &handler)
{
    const QString folder = searchFolder();
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_CURRENT_PATH: path "
             << folder;
    handler.sendReply(PC_GET_CURRENT_PATH, 0, folder.toUtf8());
}

void getPathList(ClientDataHandler &handler)
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST "
             << searchFolder();
    handler.pathList.clear();
    handler.pathIndex = 0;
    getPathCache(handler.pathList);
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST: found "
             << handler.pathList.size();
    handler.writeU64(4, static_cast<quint64>(handler.pathList.size()));
    handler.sendReply(PC_GET_PATH_LIST, 8);
}

void getPathListStart(ClientDataHandler &handler)
{
    if (handler.getMsgSize() > 8) {
        const QString folder = handler.payloadText(8);
        qDebug() << "ClientConnection::onReadReady " << threadId()
                 << " PC_GET_PATH_LIST_START: path " << folder;
        handler.pendingItems =
            isInsideFolder(folder, searchFolder()) ? listFolder(folder) : QVector<PathItem>();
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
    handler.pendingItems.remove(0, written);
    handler.payload()[0] = static_cast<char>(written);
    handler.sendReply(PC_GET_PATH_LIST_START, offset);
    qDebug() << "ClientConnection::onReadReady " << threadId()
             << " PC_GET_PATH_LIST_START: written " << 4 + offset << ", item " << written
             << ", batchSize " << batchSize;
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
