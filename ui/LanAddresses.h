#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

// The addresses of every network interface that is up and running. Left out: IPv6
// link-local addresses (a phone would need to know which of its own interfaces to
// use) and IPv6 addresses that are temporary or deprecated (they stop working within
// hours or days, so nobody should type them into a phone).
QList<QHostAddress> interfaceAddresses();

// The lines that tell a user what to type into a phone: "192.168.1.20 : 12004", IPv4
// addresses first, then IPv6 ones in brackets, "[fd00::20] : 12004". Loopback addresses
// appear only when there is no other. Each address once, otherwise in the given order.
QStringList connectLines(const QList<QHostAddress> &addresses, int port);
