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

namespace BrowseCommands {

namespace {

constexpr int maxBatch = 100;

// Adds one folder record to the reply; false, with the reply as it was, when the record
// does not fit.
bool writeRecord(ReplyWriter &reply, const PathItem &item)
{
    const int start = reply.size();
    reply.u8(item.type).u64(static_cast<quint64>(item.modifiedMs)).path(item.path);
    if (reply.failed()) {
        reply.truncate(start);
        return false;
    }
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST_START: type "
             << item.type << ", " << static_cast<quint64>(item.modifiedMs) << ", " << item.path;
    return true;
}

// Sends the file's time, path and content, the content straight from the file; false,
// with nothing sent, when it would not fit in one message.
bool sendPathOne(ClientDataHandler &handler, const QString &path, const ServedFile &file)
{
    ReplyWriter reply = handler.reply();
    reply.u64(static_cast<quint64>(file.modifiedMs())).path(path);
    if (reply.failed() || file.size() > MessageChannel::maxPayloadSize - reply.size())
        return false;
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: path " << path
             << ", size " << file.size() << ", total " << file.size() + reply.size();
    handler.sendFile(PC_GET_PATH_ONE, reply, file);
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
    handler.send(PC_GET_PATH_ONE, handler.reply());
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
    ClientSession &session = handler.session;
    if (session.pathListFolder != handler.services.share.folder())
        session.pathList.clear();
    while (session.pathIndex < session.pathList.size()) {
        const QString path = session.pathList.at(session.pathIndex);
        qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_ONE: total "
                 << session.pathList.size() << ", now " << session.pathIndex << " " << path;
        ++session.pathIndex;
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
    handler.send(PC_GET_CURRENT_PATH, handler.reply(), folder.toUtf8());
}

void getPathList(ClientDataHandler &handler)
{
    const QString folder = handler.services.share.folder();
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST " << folder;
    ClientSession &session = handler.session;
    session.pathList.clear();
    session.pathIndex = 0;
    session.pathListFolder = folder;
    session.pathList.assign(handler.services.pictures.pictures(folder));
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_PATH_LIST: found "
             << session.pathList.size();
    handler.send(PC_GET_PATH_LIST,
                 handler.reply().u64(static_cast<quint64>(session.pathList.size())));
}

void getPathListStart(ClientDataHandler &handler)
{
    ClientSession &session = handler.session;
    const QString root = handler.services.share.folder();
    RequestReader request = handler.requestAfterToken();
    const bool newListing = request.left() > 0;
    if (newListing) {
        const QString folder = request.rest();
        qDebug() << "ClientConnection::onReadReady " << threadId()
                 << " PC_GET_PATH_LIST_START: path " << folder;
        const std::optional<QString> checked = sharedPath(folder, root);
        session.pendingItems = checked
                                   ? listFolder(*checked, handler.services.share.modernPictures())
                                   : QVector<PathItem>();
        session.pendingFolder = root;
    } else if (session.pendingFolder != root) {
        // Listed in another shared folder than the current one: the phone starts again.
        session.pendingItems.clear();
    }
    const int batchSize = std::min<int>(session.pendingItems.size(), maxBatch);
    ReplyWriter reply = handler.reply();
    const int countAt = reply.size();
    reply.u8(0);
    int written = 0;
    // A batch ends early when the next record would not fit; the rest stays pending.
    while (written < batchSize && writeRecord(reply, session.pendingItems.at(written)))
        ++written;
    reply.u8At(countAt, static_cast<quint8>(written));
    handler.send(PC_GET_PATH_LIST_START, reply);
    qDebug() << "ClientConnection::onReadReady " << threadId()
             << " PC_GET_PATH_LIST_START: written " << 4 + reply.size() << ", item " << written
             << ", batchSize " << batchSize;
    session.thumbnails.prefetch(
        picturesOf(session.pendingItems, written, handler.services.share.modernPictures()),
        newListing);
    session.pendingItems.remove(0, written);
}

void getPathOne(ClientDataHandler &handler)
{
    RequestReader request = handler.requestAfterToken();
    if (request.left() > 0)
        sendExplicitPath(handler, request.rest());
    else
        sendNextInStream(handler);
}

} // namespace BrowseCommands
