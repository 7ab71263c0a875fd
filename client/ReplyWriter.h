#pragma once

#include <QString>
#include <QtGlobal>

// Builds a reply's payload field after field, in the protocol's encodings: integers
// big-endian, a path as its UTF-8 byte length (u16) followed by those bytes. It writes
// into memory it is given and never past its capacity: a field that does not fit, or a
// path longer than a u16 can count, is left out and fails the writer, and a failed
// reply is never sent.
class ReplyWriter
{
public:
    ReplyWriter(char *payload, int capacity) : payload(payload), capacity(capacity) {}

    ReplyWriter &u8(quint8 value);
    ReplyWriter &u16(quint16 value);
    ReplyWriter &u64(quint64 value);
    ReplyWriter &bytes(const char *data, int length);
    ReplyWriter &bytes(const QByteArray &data);
    ReplyWriter &path(const QString &path);

    // Fills in a u8 written earlier at `position` (a size() taken before writing it).
    void u8At(int position, quint8 value);
    // Takes back everything written after the first `length` bytes, failure included.
    void truncate(int length);

    const char *data() const { return payload; }
    int size() const { return length; }
    bool failed() const { return hasFailed; }

private:
    // Where the next `count` bytes go; null, with the writer failed, when they do not fit.
    char *take(int count);

    char *payload;
    int capacity;
    int length = 0;
    bool hasFailed = false;
};
