#include "search/SearchSockets.h"

#include <QMutexLocker>

#include <sys/socket.h>
#include <unistd.h>

std::atomic<int> searchListenSocket{-1};
std::atomic<int> searchEngineSocket{-1};
QMutex searchMutex;

void closeSearchSockets()
{
    QMutexLocker lock(&searchMutex);
    if (searchEngineSocket >= 0) {
        ::close(searchEngineSocket);
        searchEngineSocket = -1;
    }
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
    const int engine = searchEngineSocket.load();
    if (engine >= 0)
        ::shutdown(engine, SHUT_RDWR);
}
