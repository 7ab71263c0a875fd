/*
 * Hands the fuzz input to the session through read() and follows reply framing in write(), parsing
 * each 4-byte header and skipping the payload it announces.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

bool MemoryStream::read(char *into, qint64 length)
{
    // A read longer than what is left fails without consuming anything, so offset never passes
    // size.
    if (aborted || length < 0 || static_cast<std::size_t>(length) > size - offset)
        return false;
    std::memcpy(into, bytes + offset, static_cast<std::size_t>(length));
    offset += static_cast<std::size_t>(length);
    return true;
}

bool MemoryStream::write(const char *data, qint64 length)
{
    if (aborted)
        return false;
    while (length > 0) {
        if (payloadLeft > 0) {
            const qint64 taken = std::min(payloadLeft, length);
            payloadLeft -= taken;
            data += taken;
            length -= taken;
            continue;
        }
        header[headerBytes++] = static_cast<unsigned char>(*data++);
        --length;
        if (headerBytes == 4) {
            // Bytes 1 to 3 give the payload length: header 05 00 00 0A expects 10 more bytes, and
            // a zero length makes the next byte start a new header.
            payloadLeft = header[1] << 16 | header[2] << 8 | header[3];
            headerBytes = 0;
        }
    }
    return true;
}
