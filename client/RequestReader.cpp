/*
 * Fields advance a position through take(). Once a field runs short, the position sits at the end,
 * so every later field reads as zero or empty.
 */
#include "client/RequestReader.h"

#include <QtEndian>

template <typename T> T RequestReader::number()
{
    const char *at = take(static_cast<int>(sizeof(T)));
    return at ? qFromBigEndian<T>(at) : T(0);
}

quint8 RequestReader::u8()
{
    return number<quint8>();
}

quint16 RequestReader::u16()
{
    return number<quint16>();
}

quint64 RequestReader::u64()
{
    return number<quint64>();
}

QString RequestReader::text(int count)
{
    // With count 10 and 4 bytes left, those 4 bytes are decoded, and take(10) then marks the
    // reader short.
    const int available = qBound(0, count, left());
    const char *at = payload + position;
    take(count);
    return QString::fromUtf8(at, available);
}

const char *RequestReader::take(int count)
{
    if (count < 0 || count > left()) {
        position = length;
        ranShort = true;
        return nullptr;
    }
    const char *at = payload + position;
    position += count;
    return at;
}
