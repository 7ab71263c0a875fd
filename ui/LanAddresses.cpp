/*
 * Collects the machine's usable addresses and turns them into the "address : port" lines the
 * window shows: interfaceAddresses filters by interface flags and per address entry, and
 * connectLines drops loopback when something else is there, puts IPv4 first and formats each line.
 */
#include "ui/LanAddresses.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>

#include <algorithm>

namespace {

bool reachableFromLan(const QNetworkAddressEntry &entry)
{
    const QHostAddress address = entry.ip();
    // IPv4 entries are kept whatever their kind; only IPv6 ones are filtered further.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return true;
    // An address whose preferred lifetime has run out counts as deprecated; an entry with no known
    // lifetime counts as still preferred.
    const bool deprecated = entry.isLifetimeKnown() && entry.preferredLifetime().hasExpired();
    return !address.isLinkLocal() && !entry.isTemporary() && !deprecated;
}

QString lineFor(QHostAddress address, int port)
{
    // Drops any scope suffix ("%..."), so the line holds only an address a phone can type.
    address.setScopeId(QString());
    // IPv6 goes in brackets so that its colons are not taken for the port separator.
    const QString text = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? '[' + address.toString() + ']'
                             : address.toString();
    return text + " : " + QString::number(port);
}

} // namespace

QList<QHostAddress> interfaceAddresses()
{
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    QList<QHostAddress> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        // Both flags must be set; an interface that is up but not running is skipped.
        if ((interface.flags() & wanted) != wanted)
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (reachableFromLan(entry))
                addresses << entry.ip();
        }
    }
    return addresses;
}

QStringList connectLines(const QList<QHostAddress> &addresses, int port)
{
    QList<QHostAddress> shown;
    std::copy_if(addresses.begin(), addresses.end(), std::back_inserter(shown),
                 [](const QHostAddress &address) { return !address.isLoopback(); });
    // When every address is loopback, for example with no network, those are shown rather than an
    // empty list.
    if (shown.isEmpty())
        shown = addresses;
    // stable_partition keeps the given order within the IPv4 addresses and within the rest.
    std::stable_partition(shown.begin(), shown.end(), [](const QHostAddress &address) {
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    });
    QStringList lines;
    for (const QHostAddress &address : shown)
        lines << lineFor(address, port);
    // The same address listed twice, or two addresses equal once their scopes are dropped, give
    // one line; the first occurrence keeps its place.
    lines.removeDuplicates();
    return lines;
}
