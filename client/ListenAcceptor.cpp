#include "client/ListenAcceptor.h"

#include "client/DescriptorLimit.h"
#include "client/PeerAddress.h"

#include <QHostAddress>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connections taken per wake-up; the rest wait for the next one, so the window stays
// responsive under a flood.
constexpr int acceptBatch = 64;
// How long accepting rests when even the spare descriptor could not help.
constexpr std::chrono::milliseconds restAfterShortage{1000};

int openSpare()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Descriptors kept free for the phones' picture and folder reads: the system hands out
// the lowest free number, so a connection numbered this close to the limit means that
// hardly any are left.
bool inReserve(int descriptor)
{
    const long limit = descriptorLimit();
    const long reserve = std::clamp(limit / 8, 16L, 1024L);
    return limit > 0 && descriptor >= limit - reserve;
}

bool isShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Errors of one connection that went wrong before it was taken; the next may be fine.
bool isPeerError(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

} // namespace

ListenAcceptor::ListenAcceptor(Accepted accepted, Refused refused)
    : accepted(std::move(accepted)), refused(std::move(refused))
{
    retry.setSingleShot(true);
    retry.setInterval(restAfterShortage);
    connect(&retry, &QTimer::timeout, this, &ListenAcceptor::resume);
}

ListenAcceptor::~ListenAcceptor()
{
    close();
}

void ListenAcceptor::start(int descriptor)
{
    close();
    listenDescriptor = descriptor;
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    spare = openSpare();
    notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &ListenAcceptor::acceptPending);
}

void ListenAcceptor::close()
{
    retry.stop();
    notifier.reset();
    for (int *descriptor : {&listenDescriptor, &spare}) {
        if (*descriptor >= 0)
            ::close(*descriptor);
        *descriptor = -1;
    }
}

quint16 ListenAcceptor::port() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (listenDescriptor < 0 ||
        ::getsockname(listenDescriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
}

void ListenAcceptor::acceptPending()
{
    for (int taken = 0; taken < acceptBatch && listenDescriptor >= 0; ++taken) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int descriptor = ::accept4(listenDescriptor, reinterpret_cast<sockaddr *>(&address),
                                         &length, SOCK_CLOEXEC);
        if (descriptor >= 0 && inReserve(descriptor)) {
            ::close(descriptor);
            refused(EMFILE);
        } else if (descriptor >= 0) {
            accepted(descriptor,
                     peerAddressText(QHostAddress(reinterpret_cast<const sockaddr *>(&address))));
        } else if (isShortage(errno)) {
            const int error = errno;
            const bool closed = closeNewest();
            refused(error);
            if (!closed)
                return pause();
        } else if (!isPeerError(errno)) {
            return; // EAGAIN: the queue is empty
        }
    }
}

bool ListenAcceptor::closeNewest()
{
    if (spare < 0)
        return false;
    ::close(spare);
    const int descriptor = ::accept4(listenDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
    if (descriptor >= 0)
        ::close(descriptor);
    spare = openSpare();
    return descriptor >= 0;
}

void ListenAcceptor::pause()
{
    if (notifier)
        notifier->setEnabled(false);
    retry.start();
}

void ListenAcceptor::resume()
{
    if (spare < 0)
        spare = openSpare();
    if (notifier)
        notifier->setEnabled(true);
}
