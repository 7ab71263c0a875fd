#pragma once

#include "client/ConnectionTimings.h"
#include "client/ServerConnection.h"
#include "tests/common/PhoneServiceSet.h"

#include <memory>

// The real phone listener on an ephemeral loopback port, with the throwaway test
// certificates and services of its own.
class PhoneServer
{
public:
    // The program's waits, except that a refused token closes its connection at once.
    static ConnectionTimings quickTimings();

    // `certificateFolder` defaults to the test certificates.
    explicit PhoneServer(const QString &certificateFolder = QString(),
                         const ConnectionTimings &timings = quickTimings());
    quint16 port() const { return server->port(); }
    ServerConnection &listener() { return *server; }
    PictureLibrary &pictures() { return shared.pictures; }
    // The link the phones' searches go through; no engine until a test connects one.
    SearchLink &searchLink() { return shared.search; }
    ConnectionCount &connectionCount() { return shared.connections; }

private:
    PhoneServiceSet shared;
    std::unique_ptr<ServerConnection> server;
};
