/*
 * Opens a listening TCP socket on the wildcard address. It uses an IPv6 socket with IPV6_V6ONLY
 * cleared, so IPv4 peers arrive on it too, or an IPv4 socket where the system lacks IPv6. Any
 * failure returns -1, with strerror's text in `reason`.
 */
#include "client/ListenSocket.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int bindAny6(int descriptor, quint16 port)
{
    // Cleared so that one socket also takes IPv4 peers. The result is not checked, so a system
    // that refuses keeps its default.
    const int off = 0;
    ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(port);
    return ::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address);
}

int bindAny4(int descriptor, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return ::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address);
}

} // namespace

int openListenSocket(quint16 port, QString &reason)
{
    // Dual stack where the system has IPv6, IPv4 alone where it has not.
    bool ipv6 = true;
    int descriptor = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only a missing address family falls back to IPv4; any other socket error fails at once.
    if (descriptor < 0 && errno == EAFNOSUPPORT) {
        ipv6 = false;
        descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    if (descriptor < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // A restarted server takes its port back at once.
    const int on = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const int bound = ipv6 ? bindAny6(descriptor, port) : bindAny4(descriptor, port);
    // SOMAXCONN asks for the longest queue of pending connections the system allows.
    if (bound < 0 || ::listen(descriptor, SOMAXCONN) < 0) {
        // errno is read before close(), which could change it.
        reason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
