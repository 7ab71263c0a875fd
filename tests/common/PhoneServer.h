#pragma once

#include "client/ConnectionTimings.h"
#include "client/ServerConnection.h"
#include "tests/common/PhoneServiceSet.h"

#include <memory>

// The real phone listener of `contents` (on an ephemeral loopback port for
// phoneTestConfig()), with settings and services of its own.
class PhoneServer
{
public:
    // The program's waits, except that a refused token closes its connection at once.
    static ConnectionTimings quickTimings();

    explicit PhoneServer(const ConfigContents &contents = phoneTestConfig(),
                         const ConnectionTimings &timings = quickTimings());
    quint16 port() const { return server->port(); }
    ServerConnection &listener() { return *server; }
    // What the phones' sessions use: the settings, the search link...
    PhoneServiceSet &shared() { return services; }

private:
    PhoneServiceSet services;
    std::unique_ptr<ServerConnection> server;
};
