#pragma once

#include <QHostAddress>
#include <QString>

// The address as log lines and the client list show it: IPv4 (also IPv4-mapped IPv6)
// in dotted form, anything else in its own text form.
QString peerAddressText(const QHostAddress &address);
