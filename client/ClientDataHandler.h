#pragma once

#include "media/PathItem.h"
#include "media/ThumbnailTicket.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

class QSslSocket;

// One phone's session on its connection thread: takes framed messages off the TLS
// stream, dispatches them to the commands and writes their replies.
//
// A message is a 4-byte header (type, 24-bit big-endian payload size) followed by the
// payload. The same buffer holds the current request and then the reply built from it.
class ClientDataHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int bufferSize = 1024 * 1024;
    static constexpr int payloadCapacity = bufferSize - 4;

    explicit ClientDataHandler(QSslSocket *socket);
    ~ClientDataHandler() override;

    // Framing.
    bool getMsg();
    bool getMsgHeader();
    bool getMsgData();
    quint32 getMsgSize() const;
    quint8 getMsgType() const { return static_cast<quint8>(msgBuffer[0]); }
    void setMsgHeader(quint8 type, quint32 size);
    void sendBytes(const char *bytes, qint64 length);
    quint64 readU64(int index) const;
    quint16 readU16(int index) const;
    void writeU64(int index, quint64 value);
    void writeU16(int index, quint16 value);

    // Replies: the first `prefixSize` payload bytes come from the message buffer, the
    // optional body follows from its own storage.
    void sendReply(quint8 type, quint32 prefixSize, const QByteArray &body = QByteArray());
    char *payload() { return msgBuffer.data() + 4; }
    const char *payload() const { return msgBuffer.data() + 4; }
    // Payload bytes [from, end of payload) as UTF-8 text; empty when from is past the end.
    QString payloadText(int from) const;

    // The session.
    QSslSocket *connectionSocket() const { return socket; }
    QString peerText() const;
    void setClientInfo(const QString &userName);
    void abortConnection();

    QStringList pathList;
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

public slots:
    void onReadReady();

private:
    void dispatch();
    void checkAlive();
    void reportIdentity();

    QSslSocket *socket;
    std::array<char, bufferSize> msgBuffer{};
    quint8 readState = 0;
};
