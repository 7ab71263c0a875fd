#pragma once

#include "client/MessageBuffer.h"
#include "client/ReplyWriter.h"
#include "client/RequestReader.h"

#include <QByteArray>
#include <QString>

class MessageStream;
class ServedFile;

// The framing of one phone's messages on its stream. A message is a 4-byte header
// (type, 24-bit big-endian payload size) followed by the payload. Requests are taken
// off the stream whole into the message buffer, and a reply is built in the same
// buffer, so a reply overwrites the request it answers.
class MessageChannel
{
public:
    static constexpr int bufferSize = 1024 * 1024;
    static constexpr int payloadCapacity = bufferSize - 4;
    // The largest payload a header can announce.
    static constexpr qint64 maxPayloadSize = 0xFFFFFF;

    // `peer` is the phone's address as log lines show it.
    MessageChannel(MessageStream &stream, const QString &peer);

    // Whether the message buffer could be had; nothing can be read without it.
    bool hasBuffer() const { return msgBuffer.data() != nullptr; }

    // Reads the next whole message; false when the stream ended, or the message could
    // not be taken (the connection is then closed).
    bool getMsg();
    quint8 getMsgType() const { return static_cast<quint8>(message()[0]); }
    // The payload of the message just read.
    RequestReader request() const;
    // Done with the message just read: a buffer taken for it alone is given back.
    void endMessage();

    // An empty reply in the message buffer.
    ReplyWriter reply();
    // Sends `reply`, then `body` from its own storage, as one message of type `type`. A
    // reply that failed, or that is too large for its header, is never sent: the
    // connection is closed instead.
    void send(quint8 type, const ReplyWriter &reply, const QByteArray &body = QByteArray());
    // The same with the whole content of `file` as the body, read through the message
    // buffer. A file that ends early closes the connection: the header has promised its
    // size.
    void sendFile(quint8 type, const ReplyWriter &reply, const ServedFile &file);

    // Closes the connection at once.
    void abort();

private:
    bool getMsgHeader();
    quint32 getMsgSize() const;
    bool getMsgData();
    bool takeLargeMessage(quint32 size);
    // The buffer of the current message: the large one while a large message is served.
    const MessageBuffer &buffer() const { return largeMessage.data() ? largeMessage : msgBuffer; }
    char *message() const { return buffer().data(); }
    // Writes the header of a reply with `size` payload bytes; false, with the connection
    // closed, when `reply` failed or the size cannot be announced.
    bool setMsgHeader(quint8 type, const ReplyWriter &reply, qint64 size);
    bool sendBytes(const char *bytes, qint64 length);

    MessageStream &stream;
    QString peer;
    MessageBuffer msgBuffer{bufferSize};
    // A status request larger than msgBuffer, kept for that one message.
    MessageBuffer largeMessage;
};
