/*
 * Announces this server on the local networks from its own thread. The identity record is built
 * once, at construction, and the loop in run() wakes once per interval to send it. Each round,
 * announce() sends it on each interface listed at that moment, and noteOutcome() records the
 * result. Only the first failure on an interface is logged, until it succeeds or drops off the
 * list. Destruction releases stopRequest, which ends the loop.
 */
#include "discovery/AdvertisingThread.h"

#include "base/ServerConfig.h"
#include "base/ThreadId.h"
#include "discovery/AnnouncementInterfaces.h"
#include "discovery/IdentityRecord.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

AdvertisingThread::AdvertisingThread(const ServerConfig &config, Interval interval,
                                     InterfaceList interfaces)
    : record(IdentityRecord::current(config.deviceId)), groupAddress(config.discoveryAddress),
      port(config.discoveryPort), interval(interval),
      interfaces(interfaces ? std::move(interfaces) : InterfaceList(announcementInterfaces))
{
    // Bound here so the system picks the source port; after this only run() uses it, so
    // it belongs to this thread and reports its errors there.
    udpSocket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    udpSocket.moveToThread(this);
}

AdvertisingThread::~AdvertisingThread()
{
    // Makes run()'s pending tryAcquire succeed at once, so the thread ends without waiting out the
    // rest of its interval.
    stopRequest.release();
    // Blocks until run() has returned, so the socket and record are not destroyed while a round is
    // still using them.
    wait();
}

void AdvertisingThread::run()
{
    const auto destinationPort = static_cast<quint16>(port);
    // The timed tryAcquire is also the sleep: it returns false after interval milliseconds without
    // a release. With the 2000 ms default, a round starts about every two seconds until the
    // destructor releases.
    while (!stopRequest.tryAcquire(1, static_cast<int>(interval.count()))) {
        // Checked after each wait, so clearing paused takes effect at the next interval rather
        // than at once.
        if (paused.load(std::memory_order_relaxed))
            continue;
        qDebug() << "[" << threadId() << "]"
                 << "send adv msg ";
        announce(destinationPort);
    }
}

void AdvertisingThread::announce(quint16 destinationPort)
{
    // A bind that failed in the constructor is retried here each round.
    if (udpSocket.state() != QAbstractSocket::BoundState)
        udpSocket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    QSet<QString> listed;
    for (const QNetworkInterface &network : interfaces()) {
        listed.insert(network.name());
        noteOutcome(network.name(), sendOn(network, destinationPort));
    }
    // A network that went away and comes back failing is reported again.
    failingNetworks.intersect(listed);
}

QString AdvertisingThread::sendOn(const QNetworkInterface &network, quint16 destinationPort)
{
    // Zeroed so that only the interface index chooses where the multicast goes.
    ip_mreqn outgoing = {};
    outgoing.imr_ifindex = network.index();
    // Sets the outgoing interface on the raw descriptor for the datagram that follows; on failure
    // the system error text is returned.
    if (::setsockopt(static_cast<int>(udpSocket.socketDescriptor()), IPPROTO_IP, IP_MULTICAST_IF,
                     &outgoing, sizeof outgoing) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Both a short write and -1 count as a failure.
    if (udpSocket.writeDatagram(record, groupAddress, destinationPort) != record.size())
        return udpSocket.errorString();
    return QString();
}

void AdvertisingThread::noteOutcome(const QString &network, const QString &failure)
{
    if (failure.isEmpty()) {
        // A success clears the mark, so a later failure on this interface is logged again.
        failingNetworks.remove(network);
        return;
    }
    if (failingNetworks.contains(network))
        return;
    failingNetworks.insert(network);
    qDebug() << "[" << threadId() << "]"
             << "send adv msg failed on" << network << failure;
}
