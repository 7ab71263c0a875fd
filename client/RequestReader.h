#pragma once

#include <QString>
#include <QtGlobal>

// Reads a request's payload field after field, in the protocol's encodings (integers
// big-endian, text as UTF-8). It never reads past the payload: a field the payload does
// not hold whole reads as far as the payload goes (a number as 0) and marks the reader
// short.
class RequestReader
{
public:
    RequestReader(const char *payload, int size) : payload(payload), length(size) {}

    quint8 u8();
    quint16 u16();
    quint64 u64();
    // The next `count` bytes as text, cut at the end of the payload.
    QString text(int count);
    // The rest of the payload as text.
    QString rest() { return text(left()); }

    // The whole payload's size, and what is left of it to read.
    int size() const { return length; }
    int left() const { return length - position; }
    // Whether a field reached past the end of the payload.
    bool isShort() const { return ranShort; }

private:
    template <typename T> T number();
    // Moves past the next `count` bytes; where they start, or null when the payload
    // ends first (the reader is then at its end and short).
    const char *take(int count);

    const char *payload;
    int length;
    int position = 0;
    bool ranShort = false;
};
