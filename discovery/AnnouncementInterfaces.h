#pragma once

#include <QList>
#include <QNetworkInterface>

// The networks the discovery announcement goes out on, listed afresh on each call:
// every interface that is up, running and able to multicast, is not the loopback and
// has an IPv4 address.
QList<QNetworkInterface> announcementInterfaces();
