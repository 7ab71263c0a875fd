#pragma once

#include "client/MessageStream.h"

#include <cstddef>
#include <cstdint>

// A phone's side of the conversation held in memory: reads take the given bytes in
// order, writes are checked to be whole replies and then dropped.
class MemoryStream : public MessageStream
{
public:
    MemoryStream(const std::uint8_t *bytes, std::size_t size) : bytes(bytes), size(size) {}

    bool read(char *into, qint64 length) override;
    bool write(const char *data, qint64 length) override;
    qint64 pending() const override { return static_cast<qint64>(size - offset); }
    void abort() override { aborted = true; }

    bool wasAborted() const { return aborted; }
    // Whether the replies written so far end on a message boundary: each header was
    // followed by exactly the payload it announced.
    bool endsOnReplyBoundary() const { return headerBytes == 0 && payloadLeft == 0; }

private:
    const std::uint8_t *bytes;
    std::size_t size;
    std::size_t offset = 0;
    bool aborted = false;
    unsigned char header[4] = {};
    int headerBytes = 0;
    qint64 payloadLeft = 0;
};
