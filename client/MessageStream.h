#pragma once

#include <QtGlobal>

// The ordered byte stream a phone's messages travel on: the encrypted connection in
// the server, plain bytes in memory for tests of the message handling itself.
// Every operation blocks until it is complete or the stream has ended.
class MessageStream
{
public:
    virtual ~MessageStream() = default;

    // Reads exactly `length` bytes; false when the stream ended or failed first.
    virtual bool read(char *into, qint64 length) = 0;
    // Writes all `length` bytes; false when the stream ended or failed first.
    virtual bool write(const char *bytes, qint64 length) = 0;
    // Received bytes that a read can take at once.
    virtual qint64 pending() const = 0;
    // Ends the stream at once: data not yet received is discarded and every later
    // read or write fails. Bytes already written still reach the peer.
    virtual void abort() = 0;
    // Told when a whole request has been read.
    virtual void requestTaken() {}
};
