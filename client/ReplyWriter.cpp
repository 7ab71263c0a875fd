/*
 * Every write reserves its bytes through take(). take() refuses a count that would pass capacity,
 * and once the writer has failed it refuses every later field too, so a failure lasts until
 * truncate() clears it. Integers wider than a byte are written big-endian with qToBigEndian.
 */
#include "client/ReplyWriter.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

ReplyWriter &ReplyWriter::u8(quint8 value)
{
    if (char *at = take(1))
        *at = static_cast<char>(value);
    return *this;
}

ReplyWriter &ReplyWriter::u16(quint16 value)
{
    if (char *at = take(2))
        qToBigEndian(value, at);
    return *this;
}

ReplyWriter &ReplyWriter::u64(quint64 value)
{
    if (char *at = take(8))
        qToBigEndian(value, at);
    return *this;
}

ReplyWriter &ReplyWriter::bytes(const char *data, int count)
{
    char *at = take(count);
    if (at && count > 0)
        std::memcpy(at, data, static_cast<std::size_t>(count));
    return *this;
}

ReplyWriter &ReplyWriter::bytes(const QByteArray &data)
{
    return bytes(data.constData(), data.size());
}

ReplyWriter &ReplyWriter::path(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    // The whole field, length prefix included, must fit before either part is written; otherwise a
    // u16 could go out without its bytes. A 10-byte path with 11 bytes left needs 12 > 11 and
    // fails, leaving nothing written.
    if (utf8.size() > 0xFFFF || utf8.size() + 2 > capacity - length) {
        hasFailed = true;
        return *this;
    }
    return u16(static_cast<quint16>(utf8.size())).bytes(utf8);
}

void ReplyWriter::u8At(int position, quint8 value)
{
    if (position >= 0 && position < length)
        payload[position] = static_cast<char>(value);
    else
        hasFailed = true;
}

void ReplyWriter::truncate(int kept)
{
    length = qBound(0, kept, length);
    hasFailed = false;
}

char *ReplyWriter::take(int count)
{
    if (hasFailed || count < 0 || count > capacity - length) {
        hasFailed = true;
        return nullptr;
    }
    char *at = payload + length;
    length += count;
    return at;
}
