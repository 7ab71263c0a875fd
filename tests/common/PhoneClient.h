#pragma once

#include <QByteArray>
#include <QSslSocket>

#include <optional>

// A phone for the tests: a real TLS client on loopback that speaks the framed
// protocol. Every wait processes events, so a server in the same thread keeps working.
class PhoneClient
{
public:
    struct Frame
    {
        quint8 type = 0;
        QByteArray payload;
    };

    PhoneClient();

    // Connects and completes the TLS handshake within `timeoutMs`. While the port refuses
    // connections (a program that is still starting does not listen yet) it tries again
    // until then; false as soon as the server closes.
    bool connectTo(quint16 port, int timeoutMs = 10000);
    void sendRaw(const QByteArray &bytes);
    void send(quint8 type, const QByteArray &payload = QByteArray());
    // The next whole reply, or nothing when none arrives in time.
    std::optional<Frame> readFrame(int timeoutMs = 10000);
    QByteArray readExactly(int count, int timeoutMs = 10000);
    // True when nothing at all arrives within `ms`.
    bool staysSilent(int ms);
    bool waitForDisconnected(int timeoutMs = 20000);
    bool isConnected() const;

    // Sends PC_GET_TOKEN and keeps the token it gets; false when no token reply came.
    // A refusal also answers with 8 (zero) bytes: check the connection closes.
    bool login(const QString &user = QString(), const QString &password = QString());
    quint64 token() const { return currentToken; }
    // The token of this connection followed by `rest`.
    QByteArray withToken(const QByteArray &rest = QByteArray()) const;

    static QByteArray credentials(const QString &user, const QString &password);
    static QByteArray u64(quint64 value);
    static QByteArray u16(quint16 value);
    static QByteArray header(quint8 type, quint32 size);

private:
    QSslSocket socket;
    QByteArray received;
    quint64 currentToken = 0;
};
