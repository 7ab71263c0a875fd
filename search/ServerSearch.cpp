#include "search/ServerSearch.h"

#include "app/Settings.h"
#include "search/SearchSockets.h"

#include <QDebug>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int acceptRetrying(int listener)
{
    int engine;
    do {
        engine = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    } while (engine < 0 && errno == EINTR);
    return engine;
}

int localPort(int fd)
{
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) < 0)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace

void ServerSearch::startServer()
{
    qDebug() << "start server thread";
    const int listener = openListener();
    if (listener < 0)
        return;
    // accept() waits on a private duplicate, so closeSearchSockets() may shut down and
    // close the published descriptor at any moment without its number being reused
    // under the wait; the shutdown reaches the duplicate through the shared socket.
    const int waiting = ::fcntl(listener, F_DUPFD_CLOEXEC, 0);
    if (waiting < 0) {
        perror("dup");
        ::close(listener);
        qWarning() << "search engine start failed 3";
        return;
    }
    publishListener(listener);
    const int engine = acceptRetrying(waiting);
    const int acceptError = errno;
    ::close(waiting);
    if (engine >= 0)
        keepEngine(listener, engine);
    else
        reportAcceptFailure(listener, acceptError);
}

int ServerSearch::openListener()
{
    // Close-on-exec, so the engine child and other programs we start do not inherit it.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        perror("socket failed");
        return -1;
    }
    const int on = 1;
    if (::setsockopt(listener, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) < 0) {
        perror("setsockopt");
        ::close(listener);
        return -1;
    }
    if (!bindAndListen(listener)) {
        ::close(listener);
        return -1;
    }
    return listener;
}

bool ServerSearch::bindAndListen(int listener)
{
    // Loopback only: the engine is our own child process, and nobody on the network
    // may connect first and pose as the engine.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<quint16>(searchPort));
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        perror("bind failed");
        qWarning() << "search engine start failed";
        return false;
    }
    if (::listen(listener, 3) < 0) {
        perror("listen");
        qWarning() << "search engine start failed 2";
        return false;
    }
    return true;
}

void ServerSearch::publishListener(int listener)
{
    // Published before accept(), so that quitting can wake the wait even when no
    // engine ever connects.
    QMutexLocker lock(&searchMutex);
    searchListenSocket = listener;
    port = localPort(listener);
}

void ServerSearch::keepEngine(int listener, int engine)
{
    QMutexLocker lock(&searchMutex);
    if (searchListenSocket != listener) {
        // The sockets were closed for quitting while the engine connected.
        ::close(engine);
        return;
    }
    searchEngineSocket = engine;
    lock.unlock();
    qInfo() << "search engine connected";
}

void ServerSearch::reportAcceptFailure(int listener, int error)
{
    QMutexLocker lock(&searchMutex);
    if (searchListenSocket != listener)
        return; // closeSearchSockets() ended the wait on purpose: nothing to report
    ::close(listener);
    searchListenSocket = -1;
    lock.unlock();
    errno = error;
    perror("accept");
    qWarning() << "search engine start failed 3";
}
