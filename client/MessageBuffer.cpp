/*
 * Owns an anonymous private mmap block and gives it back with munmap. A move passes the pointer
 * and length on and leaves the source empty, so each block is unmapped exactly once.
 */
#include "client/MessageBuffer.h"

#include <sys/mman.h>

#include <utility>

MessageBuffer::MessageBuffer(std::size_t size)
{
    void *block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On failure the buffer stays null with size 0.
    if (block == MAP_FAILED)
        return;
    bytes = static_cast<char *>(block);
    length = size;
}

MessageBuffer::~MessageBuffer()
{
    release();
}

MessageBuffer::MessageBuffer(MessageBuffer &&other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), length(std::exchange(other.length, 0))
{
}

MessageBuffer &MessageBuffer::operator=(MessageBuffer &&other) noexcept
{
    if (this != &other) {
        // The block already held is unmapped before the other's is taken.
        release();
        bytes = std::exchange(other.bytes, nullptr);
        length = std::exchange(other.length, 0);
    }
    return *this;
}

void MessageBuffer::release()
{
    if (bytes)
        ::munmap(bytes, length);
    bytes = nullptr;
    length = 0;
}
