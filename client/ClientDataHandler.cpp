#include "client/ClientDataHandler.h"

#include "app/ThreadId.h"
#include "client/AccessControl.h"
#include "client/BrowseCommands.h"
#include "client/ImageCommands.h"
#include "client/MessageType.h"
#include "client/PeerAddress.h"
#include "client/SearchCommand.h"
#include "discovery/IdentityRecord.h"

#include <QDebug>
#include <QSslSocket>

#include <cstring>

ClientDataHandler::ClientDataHandler(QSslSocket *socket) : socket(socket) {}

ClientDataHandler::~ClientDataHandler()
{
    qDebug() << "ClientDataHandler::~ClientDataHandler " << threadId();
}

bool ClientDataHandler::getMsg()
{
    if (readState == 0) {
        if (!getMsgHeader())
            return false;
        readState = 1;
    }
    if (readState != 1 || !getMsgData())
        return false;
    readState = 0;
    return true;
}

bool ClientDataHandler::getMsgHeader()
{
    if (socket->bytesAvailable() < 4)
        return false;
    if (socket->read(msgBuffer.data(), 4) != 4) {
        qDebug() << "ClientDataHandler::getMsgHeader: Fail to read header " << false;
        return false;
    }
    qDebug() << "ClientDataHandler::getMsgHeader: type " << getMsgType() << ", size "
             << getMsgSize();
    return true;
}

bool ClientDataHandler::getMsgData()
{
    const quint32 size = getMsgSize();
    qDebug() << "ClientDataHandler::getMsgData: to read " << size << ", available "
             << socket->bytesAvailable();
    if (size == 0)
        return true;
    if (size > static_cast<quint32>(payloadCapacity)) {
        // No request of the protocol comes near this size; never read past the buffer.
        qWarning() << "ClientConnection::onReadReady " << threadId() << " message too large "
                   << size << " from " << peerText();
        abortConnection();
        return false;
    }
    if (size > socket->bytesAvailable())
        return false;
    if (socket->read(payload(), size) != size) {
        qDebug() << "ClientDataHandler::getMsgData: Fail to read data " << false;
        return false;
    }
    return true;
}

quint32 ClientDataHandler::getMsgSize() const
{
    const auto *bytes = reinterpret_cast<const quint8 *>(msgBuffer.data());
    return bytes[1] * 65536u + bytes[2] * 256u + bytes[3];
}

void ClientDataHandler::setMsgHeader(quint8 type, quint32 size)
{
    msgBuffer[0] = static_cast<char>(type);
    msgBuffer[1] = static_cast<char>((size >> 16) & 0xff);
    msgBuffer[2] = static_cast<char>((size >> 8) & 0xff);
    msgBuffer[3] = static_cast<char>(size & 0xff);
}

void ClientDataHandler::sendBytes(const char *bytes, qint64 length)
{
    qint64 sent = 0;
    while (sent < length) {
        const qint64 written = socket->write(bytes + sent, length - sent);
        if (written < 0)
            return;
        sent += written;
    }
}

quint64 ClientDataHandler::readU64(int index) const
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<quint8>(msgBuffer[index + i]);
    return value;
}

quint16 ClientDataHandler::readU16(int index) const
{
    return static_cast<quint16>(static_cast<quint8>(msgBuffer[index]) << 8 |
                                static_cast<quint8>(msgBuffer[index + 1]));
}

void ClientDataHandler::writeU64(int index, quint64 value)
{
    for (int i = 7; i >= 0; --i, value >>= 8)
        msgBuffer[index + i] = static_cast<char>(value & 0xff);
}

void ClientDataHandler::writeU16(int index, quint16 value)
{
    msgBuffer[index] = static_cast<char>(value >> 8);
    msgBuffer[index + 1] = static_cast<char>(value & 0xff);
}

void ClientDataHandler::sendReply(quint8 type, quint32 prefixSize, const QByteArray &body)
{
    setMsgHeader(type, prefixSize + static_cast<quint32>(body.size()));
    sendBytes(msgBuffer.data(), 4 + prefixSize);
    sendBytes(body.constData(), body.size());
    socket->flush();
}

QString ClientDataHandler::payloadText(int from) const
{
    const int size = static_cast<int>(getMsgSize());
    if (from >= size)
        return QString();
    return QString::fromUtf8(payload() + from, size - from);
}

QString ClientDataHandler::peerText() const
{
    return peerAddressText(socket->peerAddress());
}

void ClientDataHandler::setClientInfo(const QString &userName)
{
    name = userName;
    address = peerText();
}

void ClientDataHandler::abortConnection()
{
    socket->abort();
}

void ClientDataHandler::onReadReady()
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " byte "
             << socket->bytesAvailable();
    while (getMsg()) {
        const auto *header = reinterpret_cast<const quint8 *>(msgBuffer.data());
        qDebug().nospace() << "ClientConnection::onReadReady " << threadId() << " msg " << header[0]
                           << "," << header[1] << "," << header[2] << "," << header[3];
        dispatch();
    }
}

void ClientDataHandler::dispatch()
{
    switch (getMsgType()) {
    case PC_CHECK_ALIVE:
        return checkAlive();
    case PC_GET_ID:
        return reportIdentity();
    case PC_GET_TOKEN:
        return AccessControl::getToken(*this);
    case PC_GET_CURRENT_PATH:
        return BrowseCommands::getCurrentPath(*this);
    case PC_GET_PATH_LIST:
        return BrowseCommands::getPathList(*this);
    case PC_GET_PATH_LIST_START:
        return BrowseCommands::getPathListStart(*this);
    case PC_GET_PATH_ONE:
        return BrowseCommands::getPathOne(*this);
    case PC_GET_THUMBNAIL_IMAGE:
        return ImageCommands::getThumbnail(*this);
    case PC_GET_IMAGE_LAST_MD_TIME:
        return ImageCommands::getLastModifiedTime(*this);
    case PC_UDATE_IMAGE_STATUS:
        return ImageCommands::updateImageStatus(*this);
    case PC_SEARCH_DOC:
        return SearchCommand::searchDocuments(*this);
    default:
        return; // unknown types are read and dropped
    }
}

void ClientDataHandler::checkAlive()
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_CHECK_ALIVE";
    // Answered with an empty payload even when the request carried one, so the reply
    // never announces bytes that do not follow.
    sendReply(PC_CHECK_ALIVE, 0);
}

void ClientDataHandler::reportIdentity()
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_ID " << getMsgSize()
             << ", ip " << peerText();
    const QByteArray record = IdentityRecord::current();
    std::memcpy(payload(), record.constData(), record.size());
    sendReply(PC_GET_ID, record.size());
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_ID report to "
             << peerText();
}
