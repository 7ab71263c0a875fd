/*
 * Turns IPv4-mapped IPv6 addresses into dotted IPv4 text; other addresses print unchanged.
 */
#include "client/PeerAddress.h"

QString peerAddressText(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}
