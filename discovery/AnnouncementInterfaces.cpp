/*
 * Lists the interfaces that can carry the multicast announcement. It keeps those that are up,
 * running, multicast-capable, not loopback and hold at least one IPv4 address. The list is taken
 * fresh from the system on each call.
 */
#include "discovery/AnnouncementInterfaces.h"

#include <algorithm>

namespace {

bool hasIPv4Address(const QNetworkInterface &network)
{
    const QList<QNetworkAddressEntry> entries = network.addressEntries();
    return std::any_of(entries.cbegin(), entries.cend(), [](const QNetworkAddressEntry &entry) {
        return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
    });
}

bool carriesAnnouncement(const QNetworkInterface &network)
{
    const QNetworkInterface::InterfaceFlags flags = network.flags();
    // The cheap flag tests come first, so addressEntries() is only read for interfaces that pass
    // them.
    return flags.testFlag(QNetworkInterface::IsUp) &&
           flags.testFlag(QNetworkInterface::IsRunning) &&
           flags.testFlag(QNetworkInterface::CanMulticast) &&
           !flags.testFlag(QNetworkInterface::IsLoopBack) && hasIPv4Address(network);
}

} // namespace

QList<QNetworkInterface> announcementInterfaces()
{
    QList<QNetworkInterface> networks = QNetworkInterface::allInterfaces();
    // The remove_if and erase pair drops the rejected interfaces in one pass and keeps the rest in
    // system order.
    networks.erase(std::remove_if(networks.begin(), networks.end(),
                                  [](const QNetworkInterface &network) {
                                      return !carriesAnnouncement(network);
                                  }),
                   networks.end());
    return networks;
}
