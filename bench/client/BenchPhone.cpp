/*
 * Frames and reads the bench client's messages: a four-byte header holds one type byte and a
 * 24-bit big-endian length, and replies are read with blocking waits on the socket.
 */
#include "BenchPhone.h"

#include <QSslSocket>

namespace BenchPhone {

QByteArray header(quint8 type, int size)
{
    // Only the low 24 bits of size are kept; for example 70000, which is 0x011170, becomes the
    // bytes 0x01 0x11 0x70.
    const char bytes[] = {char(type), char(size >> 16), char(size >> 8), char(size)};
    return QByteArray(bytes, 4);
}

QByteArray readExactly(QSslSocket &socket, qint64 count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        // Waits up to 30 seconds for each new chunk; on a timeout it returns the shorter array
        // read so far.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(30000))
            break;
        bytes += socket.read(count - bytes.size());
    }
    return bytes;
}

QByteArray readReply(QSslSocket &socket)
{
    const QByteArray head = readExactly(socket, 4);
    // A short header gives an empty array, the same result as a reply of length 0.
    if (head.size() != 4)
        return QByteArray();
    const auto *b = reinterpret_cast<const quint8 *>(head.constData());
    // The type byte is read but not returned; only the body is.
    return readExactly(socket, b[1] << 16 | b[2] << 8 | b[3]);
}

} // namespace BenchPhone
