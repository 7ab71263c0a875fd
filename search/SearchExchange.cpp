#include "search/SearchExchange.h"

#include "search/SearchSockets.h"

#include <QDebug>
#include <QMutexLocker>

#include <cerrno>
#include <sys/socket.h>

namespace {

constexpr qint64 headerSize = 12;

// Holds the outgoing header and the incoming reply; guarded by searchMutex.
char searchBuffer[2097152];

// Sends all bytes; the first failing send ends silently. MSG_NOSIGNAL keeps a vanished
// engine from killing the program with SIGPIPE.
void sendAll(int fd, const char *data, qint64 size)
{
    qint64 sent = 0;
    while (sent < size) {
        const ssize_t count = ::send(fd, data + sent, size_t(size - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        sent += count;
    }
}

void writeHeader(int type, quint64 length)
{
    searchBuffer[0] = char(type & 0xff);
    searchBuffer[1] = searchBuffer[2] = searchBuffer[3] = 0;
    for (int i = 0; i < 8; ++i)
        searchBuffer[4 + i] = char(length >> (56 - 8 * i));
}

// The reply length from the header in searchBuffer: its low 32 bits, as a signed count.
qint32 readHeaderLength()
{
    quint64 length = 0;
    for (int i = 4; i < headerSize; ++i)
        length = (length << 8) | uchar(searchBuffer[i]);
    return qint32(quint32(length));
}

// Consumes a reply too large to keep, so that the next exchange starts at its own reply;
// false when the stream ended first.
bool drain(int fd, qint64 size)
{
    while (size > 0) {
        const qint64 chunk = qMin<qint64>(size, sizeof searchBuffer);
        const qint64 received = receiveUpTo(fd, searchBuffer, chunk);
        size -= received;
        if (received < chunk)
            return false;
    }
    return true;
}

// The reply body. `broken` is set when the connection can no longer be used: the stream
// ended or failed before the whole reply was in.
QByteArray receiveReply(int fd, bool &broken)
{
    broken = receiveUpTo(fd, searchBuffer, headerSize) < headerSize;
    if (broken) {
        qWarning() << "Fail to read message from search server";
        return {};
    }
    const qint32 length = readHeaderLength();
    qDebug() << "Server data size " << length;
    if (length <= 0)
        return {};
    if (length > qint64(sizeof searchBuffer)) {
        broken = !drain(fd, length);
        qWarning() << "Search reply too large " << length;
        return {};
    }
    const qint64 received = receiveUpTo(fd, searchBuffer, length);
    broken = received < length;
    if (broken)
        qWarning() << "Fail to read message from search server";
    return QByteArray(searchBuffer, int(received));
}

} // namespace

QByteArray sendSearchCommand(const QString &command, int type)
{
    QMutexLocker lock(&searchMutex);
    const int fd = searchEngineSocket;
    if (fd < 0) {
        lock.unlock();
        qWarning() << "invalid socket " << fd;
        return {};
    }
    const QByteArray body = command.toUtf8();
    writeHeader(type, quint64(body.size()));
    qDebug() << "write search command";
    sendAll(fd, searchBuffer, headerSize);
    sendAll(fd, body.constData(), body.size());
    qDebug() << "read search command";
    bool broken = false;
    const QByteArray reply = receiveReply(fd, broken);
    if (broken)
        closeEngineConnection(); // the engine is gone; later searches answer empty at once
    return reply;
}
