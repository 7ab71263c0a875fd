/*
 * Drives a TLS client socket on loopback in the tests' framed protocol, where each frame is a
 * one-byte type, a 24-bit big-endian payload size and the payload. Incoming bytes pile up in
 * `received` from the readyRead handler, and readExactly and readFrame consume them from the
 * front, in arrival order. Every wait goes through QTest's event-processing waits, which is what
 * lets that handler run at all. login keeps the 8-byte token that withToken then puts in front of
 * requests.
 */
#include "tests/common/PhoneClient.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QTest>

namespace {
// Between two attempts on a port that nothing listens on yet.
constexpr int retryPauseMs = 50;
} // namespace

PhoneClient::PhoneClient()
{
    // The test certificates are not checked, so a self-signed server certificate does not abort
    // the handshake.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    QObject::connect(&socket, &QSslSocket::readyRead,
                     [this] { received.append(socket.readAll()); });
}

bool PhoneClient::connectTo(quint16 port, int timeoutMs)
{
    // One deadline covers all attempts, so retries share timeoutMs rather than each getting it
    // afresh.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        // Stops waiting once the handshake is done or the socket is back to unconnected, bounded
        // by what is left of the deadline.
        const bool settled = QTest::qWaitFor(
            [this] {
                return socket.isEncrypted() || socket.state() == QAbstractSocket::UnconnectedState;
            },
            int(deadline.remainingTime()));
        if (socket.isEncrypted())
            return true;
        // Only a refused connection is tried again; a timeout, a TLS failure or a server that
        // closes ends with false.
        if (!settled || socket.error() != QAbstractSocket::ConnectionRefusedError ||
            deadline.hasExpired())
            return false;
        QTest::qWait(retryPauseMs);
    }
}

void PhoneClient::sendRaw(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.flush();
}

void PhoneClient::send(quint8 type, const QByteArray &payload)
{
    // For type 20 and a 5-byte payload the header is 14 00 00 05 in hex, followed by the payload.
    sendRaw(header(type, payload.size()) + payload);
}

QByteArray PhoneClient::readExactly(int count, int timeoutMs)
{
    // On timeout nothing is consumed, so bytes that did arrive stay buffered for a later read.
    if (!QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs))
        return QByteArray();
    const QByteArray bytes = received.left(count);
    received.remove(0, count);
    return bytes;
}

std::optional<PhoneClient::Frame> PhoneClient::readFrame(int timeoutMs)
{
    const QByteArray head = readExactly(4, timeoutMs);
    if (head.size() != 4)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const quint8 *>(head.constData());
    // The last three header bytes are the size, most significant first: 00 01 00 gives 256.
    const int size = bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    // A size of 0 returns an empty payload at once; if the payload times out, the four header
    // bytes stay consumed.
    Frame frame{bytes[0], readExactly(size, timeoutMs)};
    if (frame.payload.size() != size)
        return std::nullopt;
    return frame;
}

bool PhoneClient::staysSilent(int ms)
{
    // Events keep flowing during the pause, so whatever the server sends lands in received; an
    // unread earlier reply also makes this false.
    QTest::qWait(ms);
    return received.isEmpty();
}

bool PhoneClient::waitForDisconnected(int timeoutMs)
{
    return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

bool PhoneClient::isConnected() const
{
    return socket.state() == QAbstractSocket::ConnectedState;
}

bool PhoneClient::login(const QString &user, const QString &password)
{
    // A null user sends an empty payload with no credentials; an empty but non-null user still
    // sends the credentials layout.
    send(20, user.isNull() ? QByteArray() : credentials(user, password));
    const auto reply = readFrame();
    // Anything but a type-20 frame of exactly eight bytes counts as no token, and currentToken
    // keeps its old value.
    if (!reply || reply->type != 20 || reply->payload.size() != 8)
        return false;
    currentToken = 0;
    // The eight bytes are read most significant first, as u64 writes them, so withToken sends the
    // same bytes back.
    for (char byte : reply->payload)
        currentToken = currentToken << 8 | static_cast<quint8>(byte);
    return true;
}

QByteArray PhoneClient::withToken(const QByteArray &rest) const
{
    return u64(currentToken) + rest;
}

QByteArray PhoneClient::credentials(const QString &user, const QString &password)
{
    const QByteArray name = user.toUtf8();
    const QByteArray digest =
        password.isEmpty()
            ? QByteArray()
            : QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex();
    // Each field is a length byte then its bytes: user "ab" with password "x" gives 02, "ab", 20
    // and the 32 hex characters of the MD5 digest; an empty password gives a zero length and no
    // digest.
    return char(name.size()) + name + char(digest.size()) + digest;
}

QByteArray PhoneClient::u64(quint64 value)
{
    QByteArray bytes(8, '\0');
    // Fills from the last byte backwards, so the most significant byte comes first.
    for (int i = 7; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<char>(value & 0xff);
    return bytes;
}

QByteArray PhoneClient::u16(quint16 value)
{
    const char bytes[] = {char(value >> 8), char(value & 0xff)};
    return QByteArray(bytes, 2);
}

QByteArray PhoneClient::header(quint8 type, quint32 size)
{
    // Only the low 24 bits of size are written; each char() keeps the low byte of its shift.
    const char bytes[] = {char(type), char(size >> 16), char(size >> 8), char(size)};
    return QByteArray(bytes, 4);
}
