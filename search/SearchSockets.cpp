#include "search/SearchSockets.h"

#include <QMutexLocker>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

std::atomic<int> searchListenSocket{-1};
std::atomic<int> searchEngineSocket{-1};
QMutex searchMutex;

namespace {
// Held while the engine connection is shut down or closed, so that an interruption,
// which does not wait for searchMutex, never reaches a descriptor number that was
// closed and handed out again meanwhile.
QMutex engineSocketLifetime;
} // namespace

void closeSearchSockets()
{
    QMutexLocker lock(&searchMutex);
    closeEngineConnection();
    if (searchListenSocket >= 0) {
        ::shutdown(searchListenSocket, SHUT_RDWR);
        ::close(searchListenSocket);
        searchListenSocket = -1;
    }
}

void interruptSearchExchange()
{
    // Only shut down, never closed here: the descriptor stays valid for the exchange
    // that is using it, which then sees the end of the stream and returns.
    QMutexLocker lock(&engineSocketLifetime);
    const int engine = searchEngineSocket.load();
    if (engine >= 0)
        ::shutdown(engine, SHUT_RDWR);
}

void closeEngineConnection()
{
    QMutexLocker lock(&engineSocketLifetime);
    const int engine = searchEngineSocket.exchange(-1);
    if (engine >= 0)
        ::close(engine);
}

qint64 receiveUpTo(int fd, char *data, qint64 size)
{
    qint64 received = 0;
    while (received < size) {
        const ssize_t count = ::recv(fd, data + received, size_t(size - received), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        received += count;
    }
    return received;
}
