#pragma once

#include "client/MessageBuffer.h"
#include "client/PhoneServices.h"
#include "media/PathItem.h"
#include "media/PictureList.h"
#include "media/ThumbnailTicket.h"

#include <QByteArray>
#include <QObject>
#include <QVector>

#include <chrono>
#include <optional>

class ConnectionStop;
class MessageStream;
class PictureLibrary;
class ServedFile;

// One phone's session on its connection thread: takes framed messages off the stream,
// dispatches them to the commands and writes their replies.
//
// A message is a 4-byte header (type, 24-bit big-endian payload size) followed by the
// payload. The same buffer holds the current request and then the reply built from it.
class ClientDataHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int bufferSize = 1024 * 1024;
    static constexpr int payloadCapacity = bufferSize - 4;

    // `peer` is the phone's address as log lines show it; a refused token holds the
    // connection for `rejectPause` unless `stop` ends it sooner. The commands use
    // `services`.
    ClientDataHandler(MessageStream &stream, const QString &peer, ConnectionStop &stop,
                      std::chrono::milliseconds rejectPause, const PhoneServices &services);
    ~ClientDataHandler() override;

    // Reads and answers messages one after the other until the stream ends.
    void serve();

    // Framing.
    bool getMsg();
    bool getMsgHeader();
    bool getMsgData();
    quint32 getMsgSize() const;
    quint8 getMsgType() const { return static_cast<quint8>(message[0]); }
    void setMsgHeader(quint8 type, quint32 size);
    bool sendBytes(const char *bytes, qint64 length);
    quint64 readU64(int index) const;
    quint16 readU16(int index) const;
    void writeU64(int index, quint64 value);
    void writeU16(int index, quint16 value);

    // Replies: the first `prefixSize` payload bytes come from the message buffer, the
    // optional body follows from its own storage.
    void sendReply(quint8 type, quint32 prefixSize, const QByteArray &body = QByteArray());
    // The same with the whole content of `file` as the body, read through the message
    // buffer. A file that ends early closes the connection: the header has promised its
    // size.
    void sendFileReply(quint8 type, quint32 prefixSize, const ServedFile &file);
    char *payload() { return message + 4; }
    const char *payload() const { return message + 4; }
    // Payload bytes [from, end of payload) as UTF-8 text; empty when from is past the end.
    QString payloadText(int from) const;

    // The session.
    QString peerText() const { return peer; }
    void setClientInfo(const QString &userName);
    void abortConnection();
    // Holds a refused request before its connection is closed (see the constructor).
    void pauseBeforeRefusal();

    const PhoneServices services;
    PictureList pathList;
    int pathIndex = 0;
    QVector<PathItem> pendingItems;
    // The shared folders pathList and pendingItems were made for.
    QString pathListFolder;
    QString pendingFolder;
    ThumbnailTicket thumbnails;
    QString name;
    QString address;
    std::optional<quint64> token;

signals:
    void sigConnected(const QString &name, const QString &address);
    // A credential check refused the user name `name` from `address`.
    void sigLoginRefused(const QString &name, const QString &address);

private:
    bool takeLargeMessage(quint32 size);
    void endMessage();
    void dispatch();

    MessageStream &stream;
    QString peer;
    ConnectionStop &stop;
    std::chrono::milliseconds rejectPause;
    MessageBuffer msgBuffer{bufferSize};
    // A status request larger than msgBuffer, kept for that one message.
    MessageBuffer largeMessage;
    char *message = msgBuffer.data();
};
