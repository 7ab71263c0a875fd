#include "client/ClientDataHandler.h"

#include "base/ThreadId.h"
#include "client/AccessControl.h"
#include "client/CommandTable.h"
#include "client/ConnectionStop.h"
#include "client/MessageStream.h"
#include "client/MessageType.h"
#include "media/ServedFile.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cstring>

ClientDataHandler::ClientDataHandler(MessageStream &stream, const QString &peer,
                                     ConnectionStop &stop, std::chrono::milliseconds rejectPause,
                                     const PhoneServices &services)
    : services(services), thumbnails(services.thumbnails), stream(stream), peer(peer), stop(stop),
      rejectPause(rejectPause)
{
}

ClientDataHandler::~ClientDataHandler()
{
    qDebug() << "ClientDataHandler::~ClientDataHandler " << threadId();
}

void ClientDataHandler::serve()
{
    if (!message) {
        qWarning() << "ClientConnection::onReadReady " << threadId()
                   << " no memory for the message buffer of " << peer;
        return abortConnection();
    }
    for (;;) {
        qDebug() << "ClientConnection::onReadReady " << threadId() << " byte " << stream.pending();
        if (!getMsg())
            return;
        stream.requestTaken();
        const auto *header = reinterpret_cast<const quint8 *>(message);
        qDebug().nospace() << "ClientConnection::onReadReady " << threadId() << " msg " << header[0]
                           << "," << header[1] << "," << header[2] << "," << header[3];
        dispatch();
        endMessage();
    }
}

bool ClientDataHandler::getMsg()
{
    return getMsgHeader() && getMsgData();
}

bool ClientDataHandler::getMsgHeader()
{
    if (!stream.read(message, 4)) {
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
             << stream.pending();
    if (size > static_cast<quint32>(payloadCapacity) && !takeLargeMessage(size))
        return false;
    if (!stream.read(payload(), size)) {
        qDebug() << "ClientDataHandler::getMsgData: Fail to read data " << false;
        return false;
    }
    return true;
}

// Only a status request may be larger than the message buffer (up to 65,535 entries);
// it gets a buffer of its own for that one message. Nothing else of the protocol comes
// near that size, and no read ever goes past a buffer.
bool ClientDataHandler::takeLargeMessage(quint32 size)
{
    if (getMsgType() == PC_UDATE_IMAGE_STATUS) {
        largeMessage = MessageBuffer(4 + size);
        if (largeMessage.data()) {
            std::memcpy(largeMessage.data(), message, 4);
            message = largeMessage.data();
            return true;
        }
    }
    qWarning() << "ClientConnection::onReadReady " << threadId() << " message too large " << size
               << " from " << peer;
    abortConnection();
    return false;
}

void ClientDataHandler::endMessage()
{
    message = msgBuffer.data();
    largeMessage = MessageBuffer();
}

quint32 ClientDataHandler::getMsgSize() const
{
    const auto *bytes = reinterpret_cast<const quint8 *>(message);
    return bytes[1] * 65536u + bytes[2] * 256u + bytes[3];
}

void ClientDataHandler::setMsgHeader(quint8 type, quint32 size)
{
    message[0] = static_cast<char>(type);
    message[1] = static_cast<char>((size >> 16) & 0xff);
    message[2] = static_cast<char>((size >> 8) & 0xff);
    message[3] = static_cast<char>(size & 0xff);
}

bool ClientDataHandler::sendBytes(const char *bytes, qint64 length)
{
    return stream.write(bytes, length);
}

quint64 ClientDataHandler::readU64(int index) const
{
    return qFromBigEndian<quint64>(message + index);
}

quint16 ClientDataHandler::readU16(int index) const
{
    return qFromBigEndian<quint16>(message + index);
}

void ClientDataHandler::writeU64(int index, quint64 value)
{
    qToBigEndian(value, message + index);
}

void ClientDataHandler::writeU16(int index, quint16 value)
{
    qToBigEndian(value, message + index);
}

void ClientDataHandler::sendReply(quint8 type, quint32 prefixSize, const QByteArray &body)
{
    setMsgHeader(type, prefixSize + static_cast<quint32>(body.size()));
    if (sendBytes(message, 4 + prefixSize))
        sendBytes(body.constData(), body.size());
}

void ClientDataHandler::sendFileReply(quint8 type, quint32 prefixSize, const ServedFile &file)
{
    setMsgHeader(type, prefixSize + static_cast<quint32>(file.size()));
    // The first chunk carries header and prefix, so small files go out in one piece.
    qint64 filled = 4 + prefixSize;
    for (qint64 left = file.size();;) {
        const qint64 wanted = std::min<qint64>(left, bufferSize - filled);
        if (file.readAt(file.size() - left, message + filled, wanted) != wanted) {
            qDebug() << "ClientConnection::onReadReady " << threadId()
                     << " file ended before its announced size, closing " << peer;
            return abortConnection();
        }
        if (!sendBytes(message, filled + wanted))
            return;
        left -= wanted;
        filled = 0;
        if (left == 0)
            return;
    }
}

QString ClientDataHandler::payloadText(int from) const
{
    const int size = static_cast<int>(getMsgSize());
    if (from >= size)
        return QString();
    return QString::fromUtf8(payload() + from, size - from);
}

void ClientDataHandler::setClientInfo(const QString &userName)
{
    name = userName;
    address = peer;
}

void ClientDataHandler::abortConnection()
{
    stream.abort();
}

void ClientDataHandler::pauseBeforeRefusal()
{
    stop.pause(rejectPause);
}

void ClientDataHandler::dispatch()
{
    const Command *command = findCommand(getMsgType());
    if (command && AccessControl::admit(*this, command->rule))
        command->run(*this);
}
