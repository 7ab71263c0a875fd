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
