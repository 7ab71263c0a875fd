#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

// System calls that a signal may interrupt (they fail with EINTR before doing
// anything) are repeated here, in one place.

// Calls `call` again as long as it fails with EINTR, and returns its last result.
template <typename Call> auto retryOnInterrupt(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// Moves `size` bytes at `data` with `move(at, length)`, a read or write of at most
// `length` bytes that returns the count moved, 0 at the end of the stream or a negative
// value on failure, until all have moved. Returns the count moved: less than `size`
// when the stream ended or a call failed.
template <typename Byte, typename Move>
long long transferAll(Byte *data, long long size, Move move)
{
    long long done = 0;
    while (done < size) {
        const ssize_t count =
            retryOnInterrupt([&] { return move(data + done, std::size_t(size - done)); });
        if (count <= 0)
            break;
        done += count;
    }
    return done;
}
