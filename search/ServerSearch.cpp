#include "search/ServerSearch.h"

#include "base/RetryOnInterrupt.h"
#include "base/SocketIo.h"
#include "search/EngineKey.h"
#include "search/SearchLink.h"

#include <QDebug>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Pause after accept() failed for want of descriptors or memory, before trying again.
constexpr int resourcePauseMs = 100;

int localPort(int fd)
{
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) < 0)
        return 0;
    return ntohs(address.sin_port);
}

void setReceiveTimeout(int fd, int ms)
{
    const timeval timeout = {ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

// accept() failures that concern one connection or a passing shortage, not the listener.
bool isPassing(int error)
{
    switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

} // namespace

ServerSearch::ServerSearch(SearchLink &link, QObject *parent) : QObject(parent), link(link) {}

ServerSearch::~ServerSearch()
{
    if (waiting >= 0)
        ::close(waiting);
}

bool ServerSearch::listen(int requestedPort)
{
    const int opened = openListener(requestedPort);
    if (opened < 0)
        return false;
    waiting = ::fcntl(opened, F_DUPFD_CLOEXEC, 0);
    if (waiting < 0) {
        perror("dup");
        ::close(opened);
        qWarning() << "search engine start failed 3";
        return false;
    }
    listener = opened;
    port = localPort(listener);
    link.publishListener(listener);
    return true;
}

// The first EngineKey::size bytes of a new connection, or fewer when the peer closed
// the connection or stayed silent too long.
QByteArray ServerSearch::receiveKey(int connection) const
{
    setReceiveTimeout(connection, keyWaitMs);
    QByteArray key(EngineKey::size, '\0');
    key.truncate(int(receiveUpTo(connection, key.data(), key.size())));
    setReceiveTimeout(connection, 0); // exchanges wait as long as the engine needs
    return key;
}

void ServerSearch::startServer()
{
    qDebug() << "start server thread";
    if (waiting < 0)
        return;
    acceptConnections();
    ::close(waiting);
    waiting = -1;
}

int ServerSearch::openListener(int port)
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
    if (!bindAndListen(listener, port)) {
        ::close(listener);
        return -1;
    }
    return listener;
}

bool ServerSearch::bindAndListen(int listener, int port)
{
    // Loopback only: the engine is our own child process, and nobody on the network
    // may even try to pose as the engine.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<quint16>(port));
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

void ServerSearch::acceptConnections()
{
    while (true) {
        const int connection = retryOnInterrupt(
            [this] { return ::accept4(waiting, nullptr, nullptr, SOCK_CLOEXEC); });
        if (connection >= 0) {
            offer(connection);
            continue;
        }
        const int error = errno;
        if (!isPassing(error)) {
            reportAcceptFailure(error);
            return;
        }
        if (error != ECONNABORTED)
            QThread::msleep(resourcePauseMs);
    }
}

void ServerSearch::offer(int connection)
{
    switch (link.offer(listener, connection, receiveKey(connection))) {
    case SearchLink::Offer::Adopted:
        qInfo() << "search engine connected";
        break;
    case SearchLink::Offer::Refused:
        qInfo() << "search port: refused a connection without the engine's key";
        break;
    case SearchLink::Offer::Closed:
        break; // the sockets were closed for quitting while the engine connected
    }
}

void ServerSearch::reportAcceptFailure(int error)
{
    if (!link.withdrawListener(listener))
        return; // SearchLink::close() ended the wait on purpose: nothing to report
    errno = error;
    perror("accept");
    qWarning() << "search engine start failed 3";
}
