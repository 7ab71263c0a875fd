#include "search/SearchExchange.h"

#include "base/SocketIo.h"

#include <QDebug>
#include <QtEndian>

#include <array>

namespace {

constexpr int headerSize = 12;
using Header = std::array<char, headerSize>;

Header requestHeader(int type, quint64 length)
{
    Header header = {};
    header[0] = char(type & 0xff);
    qToBigEndian(length, header.data() + 4);
    return header;
}

// The reply length from the header: its low 32 bits, as a signed count.
qint32 replyLength(const Header &header)
{
    return qint32(quint32(qFromBigEndian<quint64>(header.data() + 4)));
}

// Consumes a reply too large to keep, so that the next exchange starts at its own reply;
// false when the stream ended first.
bool drain(int fd, qint64 size)
{
    std::array<char, 64 * 1024> scrap;
    while (size > 0) {
        const qint64 chunk = qMin<qint64>(size, qint64(scrap.size()));
        const qint64 received = receiveUpTo(fd, scrap.data(), chunk);
        size -= received;
        if (received < chunk)
            return false;
    }
    return true;
}

QByteArray receiveReply(int fd, bool &broken)
{
    Header header;
    broken = receiveUpTo(fd, header.data(), headerSize) < headerSize;
    if (broken) {
        qWarning() << "Fail to read message from search server";
        return {};
    }
    const qint32 length = replyLength(header);
    qDebug() << "Server data size " << length;
    if (length <= 0)
        return {};
    if (length > SearchExchange::maxReplySize) {
        broken = !drain(fd, length);
        qWarning() << "Search reply too large " << length;
        return {};
    }
    QByteArray reply(length, Qt::Uninitialized);
    const qint64 received = receiveUpTo(fd, reply.data(), length);
    broken = received < length;
    if (broken) {
        qWarning() << "Fail to read message from search server";
        reply.truncate(int(received));
    }
    return reply;
}

} // namespace

namespace SearchExchange {

QByteArray run(int fd, const QString &command, int type, bool &broken)
{
    const QByteArray body = command.toUtf8();
    const Header header = requestHeader(type, quint64(body.size()));
    qDebug() << "write search command";
    // A failing send ends the sending silently; the read then tells what became of it.
    sendUpTo(fd, header.data(), headerSize);
    sendUpTo(fd, body.constData(), body.size());
    qDebug() << "read search command";
    return receiveReply(fd, broken);
}

} // namespace SearchExchange
