#pragma once

#include <cstddef>

// A zero-filled block of memory taken straight from the system: pages that are never
// written cost no memory, and the whole block goes back to the system when it is
// destroyed. Message buffers are large and mostly unused while a phone is idle.
class MessageBuffer
{
public:
    MessageBuffer() = default;
    // An empty buffer (data() == nullptr) when the system has no memory to give.
    explicit MessageBuffer(std::size_t size);
    ~MessageBuffer();
    MessageBuffer(MessageBuffer &&other) noexcept;
    MessageBuffer &operator=(MessageBuffer &&other) noexcept;
    MessageBuffer(const MessageBuffer &) = delete;
    MessageBuffer &operator=(const MessageBuffer &) = delete;

    char *data() const { return bytes; }
    std::size_t size() const { return length; }

private:
    void release();

    char *bytes = nullptr;
    std::size_t length = 0;
};
