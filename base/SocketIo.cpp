/*
 * Wraps recv and send in transferAll, so each call loops over partial transfers and retries calls
 * interrupted by EINTR.
 */
#include "base/SocketIo.h"

#include "base/RetryOnInterrupt.h"

#include <sys/socket.h>

long long receiveUpTo(int fd, char *data, long long size)
{
    // recv returns 0 when the peer closes in order, which ends the loop early with the count
    // received so far.
    return transferAll(data, size,
                       [fd](char *at, std::size_t length) { return ::recv(fd, at, length, 0); });
}

long long sendUpTo(int fd, const char *data, long long size)
{
    return transferAll(data, size, [fd](const char *at, std::size_t length) {
        return ::send(fd, at, length, MSG_NOSIGNAL);
    });
}
