#pragma once

#include <QString>

// A listening TCP socket on every local address, IPv6 and IPv4, for `port`. Returns
// its descriptor, or -1 with the system's reason (e.g. "Address already in use") in
// `reason`.
int openListenSocket(quint16 port, QString &reason);
