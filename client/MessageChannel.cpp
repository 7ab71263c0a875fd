/*
 * Reads each request whole into one mapped buffer, writes the reply into that same buffer after
 * the 4-byte header, and hands the bytes to the MessageStream. getMsg reads the header and then
 * the payload. A payload larger than the buffer is taken only for status requests, which get a
 * separate buffer that buffer() prefers until endMessage() drops it. endMessage() must therefore
 * follow each served message, or later requests would keep using the large buffer.
 */
#include "client/MessageChannel.h"

#include "base/ThreadId.h"
#include "client/MessageStream.h"
#include "client/MessageType.h"
#include "media/ServedFile.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

MessageChannel::MessageChannel(MessageStream &stream, const QString &peer)
    : stream(stream), peer(peer)
{
}

bool MessageChannel::getMsg()
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " byte " << stream.pending();
    if (!getMsgHeader() || !getMsgData())
        return false;
    // The stream is told only once both header and payload are in the buffer.
    stream.requestTaken();
    const auto *header = reinterpret_cast<const quint8 *>(message());
    qDebug().nospace() << "ClientConnection::onReadReady " << threadId() << " msg " << header[0]
                       << "," << header[1] << "," << header[2] << "," << header[3];
    return true;
}

bool MessageChannel::getMsgHeader()
{
    if (!stream.read(message(), 4)) {
        qDebug() << "ClientDataHandler::getMsgHeader: Fail to read header " << false;
        return false;
    }
    qDebug() << "ClientDataHandler::getMsgHeader: type " << getMsgType() << ", size "
             << getMsgSize();
    return true;
}

bool MessageChannel::getMsgData()
{
    const quint32 size = getMsgSize();
    qDebug() << "ClientDataHandler::getMsgData: to read " << size << ", available "
             << stream.pending();
    // A size within payloadCapacity, 1,048,572 bytes, is read straight into the message buffer.
    if (size > static_cast<quint32>(payloadCapacity) && !takeLargeMessage(size))
        return false;
    if (!stream.read(message() + 4, size)) {
        qDebug() << "ClientDataHandler::getMsgData: Fail to read data " << false;
        return false;
    }
    return true;
}

// Only a status request may be larger than the message buffer (up to 65,535 entries);
// it gets a buffer of its own for that one message. Nothing else of the protocol comes
// near that size, and no read ever goes past a buffer.
bool MessageChannel::takeLargeMessage(quint32 size)
{
    if (getMsgType() == PC_UDATE_IMAGE_STATUS) {
        // Room for the 4-byte header plus the payload. The header already read is copied in,
        // because message() points at this buffer from now on.
        largeMessage = MessageBuffer(4 + size);
        if (largeMessage.data()) {
            std::memcpy(largeMessage.data(), msgBuffer.data(), 4);
            return true;
        }
    }
    qWarning() << "ClientConnection::onReadReady " << threadId() << " message too large " << size
               << " from " << peer;
    // Any other oversized message closes the connection instead of being skipped.
    abort();
    return false;
}

quint32 MessageChannel::getMsgSize() const
{
    const auto *bytes = reinterpret_cast<const quint8 *>(message());
    // Bytes 1 to 3 hold a big-endian 24-bit size. For example, 0x01 0x00 0x10 gives 65,536 + 16 =
    // 65,552.
    return bytes[1] * 65536u + bytes[2] * 256u + bytes[3];
}

RequestReader MessageChannel::request() const
{
    // Bounded by the announced size, which getMsgData has already fitted to the buffer in use.
    return RequestReader(message() + 4, static_cast<int>(getMsgSize()));
}

void MessageChannel::endMessage()
{
    // Assigning an empty buffer unmaps the large one, so buffer() falls back to msgBuffer.
    largeMessage = MessageBuffer();
}

ReplyWriter MessageChannel::reply()
{
    // The writer gets the whole current buffer minus the header, so the reply to a large status
    // request may use that larger buffer.
    return ReplyWriter(message() + 4, static_cast<int>(buffer().size()) - 4);
}

void MessageChannel::send(quint8 type, const ReplyWriter &reply, const QByteArray &body)
{
    // The body goes out only after the header and reply prefix were written; a failed write stops
    // it.
    if (setMsgHeader(type, reply, reply.size() + body.size()) &&
        sendBytes(message(), 4 + reply.size()))
        sendBytes(body.constData(), body.size());
}

void MessageChannel::sendFile(quint8 type, const ReplyWriter &reply, const ServedFile &file)
{
    if (!setMsgHeader(type, reply, reply.size() + file.size()))
        return;
    // The first chunk carries header and prefix, so small files go out in one piece.
    const qint64 capacity = static_cast<qint64>(buffer().size());
    // The first chunk starts after the header and reply prefix; later chunks reuse the buffer from
    // offset 0. For example, with a 1 MiB buffer, a 10-byte prefix and a 2,000,000-byte file,
    // chunk one carries 1,048,562 file bytes and chunk two the remaining 951,438.
    qint64 filled = 4 + reply.size();
    for (qint64 left = file.size();;) {
        const qint64 wanted = std::min<qint64>(left, capacity - filled);
        // The offset file.size() - left is the first byte not yet sent.
        if (file.readAt(file.size() - left, message() + filled, wanted) != wanted) {
            qDebug() << "ClientConnection::onReadReady " << threadId()
                     << " file ended before its announced size, closing " << peer;
            return abort();
        }
        if (!sendBytes(message(), filled + wanted))
            return;
        left -= wanted;
        filled = 0;
        if (left == 0)
            return;
    }
}

bool MessageChannel::setMsgHeader(quint8 type, const ReplyWriter &reply, qint64 size)
{
    // The reply must be the one reply() built, because its bytes are sent from message() + 4 right
    // after this header.
    Q_ASSERT(reply.data() == message() + 4);
    // maxPayloadSize, 16,777,215, is the most that bytes 1 to 3 can encode.
    if (reply.failed() || size > maxPayloadSize) {
        qWarning() << "ClientConnection::onReadReady " << threadId() << " reply of type " << type
                   << " does not fit one message, closing " << peer;
        abort();
        return false;
    }
    char *header = message();
    header[0] = static_cast<char>(type);
    header[1] = static_cast<char>((size >> 16) & 0xff);
    header[2] = static_cast<char>((size >> 8) & 0xff);
    header[3] = static_cast<char>(size & 0xff);
    return true;
}

bool MessageChannel::sendBytes(const char *bytes, qint64 length)
{
    return stream.write(bytes, length);
}

void MessageChannel::abort()
{
    stream.abort();
}
