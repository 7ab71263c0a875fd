/*
 * Serves a phone's picture commands: a thumbnail, a file's modification time, and a batch check of
 * pictures the phone already holds. Each command first checks the requested path with sharedPath
 * against the shared folder. A refused path counts as a failure, so nothing outside the folder is
 * opened or timed. The batch check also removes from the session's path list every entry that is
 * missing or already up to date on the phone, and keeps the modified ones.
 */
#include "client/ImageCommands.h"

#include "base/ShareSettings.h"
#include "base/SharedFolder.h"
#include "base/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"
#include "media/FolderReader.h"
#include "media/ServedFile.h"

#include <QDebug>

#include <vector>

namespace ImageCommands {

namespace {

void logThumbnail(const char *text, const QString &path)
{
    qDebug() << "[" << threadId() << "]" << text << path;
}

// Everything about a path is looked up on its checked form; what is missing, hidden,
// outside the shared folder or neither a folder nor a regular file is Unavailable.
ImageSyncStatus entryStatus(ClientSession &session, const QString &fullPath, quint64 phoneTime,
                            const QString &folder)
{
    const std::optional<QString> path = sharedPath(fullPath, folder);
    if (!path)
        return Unavailable;
    const std::optional<qint64> modified = FolderReader::modifiedMs(*path);
    if (!modified) {
        session.removeFromPathList(*path);
        return Unavailable;
    }
    // Equal times count as up to date: a phone time of 1000 against a modification time of 1000
    // gives UpToDate, and 999 gives Modified.
    if (phoneTime >= static_cast<quint64>(*modified)) {
        session.removeFromPathList(*path);
        return UpToDate;
    }
    return Modified;
}

// Fills `statuses` from the entries `request` holds, one by one; an entry that does not
// lie wholly inside the payload, and every entry after it, stays Unavailable.
void reconcileEntries(ClientDataHandler &handler, RequestReader &request,
                      std::vector<quint8> &statuses)
{
    const QString folder = handler.services.share.folder();
    // Empty until the first absolute name, so relative names before it are looked up as given.
    QString currentDir;
    for (quint8 &status : statuses) {
        // Each entry is an 8-byte phone time, a 2-byte name length and the name. All three are
        // read before isShort() is checked, so a cut-off entry is found after the reads and leaves
        // its status Unavailable.
        const quint64 phoneTime = request.u64();
        const int nameLength = request.u16();
        const QString name = request.text(nameLength);
        if (request.isShort())
            return;
        // An absolute name also sets the directory for the relative names after it. For example,
        // '/a/b/c.jpg' makes currentDir '/a/b/', so a later 'd.jpg' resolves to '/a/b/d.jpg'.
        if (name.startsWith('/')) {
            currentDir = name.left(name.lastIndexOf('/') + 1);
            qDebug() << "ClientConnection::onReadReady " << threadId()
                     << " PC_UDATE_IMAGE_STATUS currentDir " << currentDir;
        }
        const QString fullPath = name.startsWith('/') ? name : currentDir + name;
        status = entryStatus(handler.session, fullPath, phoneTime, folder);
    }
}

} // namespace

void getThumbnail(ClientDataHandler &handler)
{
    // The path is the rest of the payload after the token.
    const QString path = handler.requestAfterToken().rest();
    const std::optional<QString> checked = sharedPath(path, handler.services.share.folder());
    const std::optional<ServedFile> file = checked ? openServedFile(*checked) : std::nullopt;
    // A refused path, or a file that cannot be opened, gets an empty reply of the same type and
    // the connection stays open.
    if (!file) {
        logThumbnail("ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE failed ", path);
        handler.send(PC_GET_THUMBNAIL_IMAGE, handler.reply());
        return;
    }
    bool reused = false;
    // The session's thumbnail store sets `reused` when it had this thumbnail already; that only
    // changes the log line.
    const QByteArray bytes = handler.session.thumbnails.thumbnail(*checked, *file, reused);
    logThumbnail(reused
                     ? "ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE found cache for "
                     : "ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE not found cache for ",
                 path);
    logThumbnail("ClientConnection::onReadReady PC_GET_THUMBNAIL_IMAGE success ", path);
    handler.send(PC_GET_THUMBNAIL_IMAGE, handler.reply(), bytes);
}

void getLastModifiedTime(ClientDataHandler &handler)
{
    // This command's rule is none, so the payload carries no token and is the path from its first
    // byte.
    const QString path = handler.request().rest();
    const std::optional<QString> checked = sharedPath(path, handler.services.share.folder());
    // A path refused by sharedPath is answered with time 0.
    const qint64 time = checked ? fileModifiedMs(*checked) : 0;
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_IMAGE_LAST_MD_TIME "
             << path << ", date " << static_cast<quint64>(time);
    handler.send(PC_UDATE_IMAGE_STATUS, handler.reply().u64(static_cast<quint64>(time)));
}

void updateImageStatus(ClientDataHandler &handler)
{
    RequestReader request = handler.requestAfterToken();
    // Up to 65,535 entries. Each status starts Unavailable, so entries the payload does not cover
    // still get a status byte.
    const quint16 count = request.u16();
    qDebug() << "ClientConnection::onReadReady " << threadId()
             << " PC_UDATE_IMAGE_STATUS REQ count " << count;
    std::vector<quint8> statuses(count, Unavailable);
    reconcileEntries(handler, request, statuses);
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_UDATE_IMAGE_STATUS "
             << count;
    // The reply repeats the count, then gives one status byte per entry. For example, a count of 3
    // gives 2 + 3 = 5 payload bytes.
    handler.send(
        PC_UDATE_IMAGE_STATUS,
        handler.reply().u16(count).bytes(reinterpret_cast<const char *>(statuses.data()), count));
}

} // namespace ImageCommands
