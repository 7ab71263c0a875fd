#pragma once

#include "client/ServerConnection.h"

#include <memory>

// The real phone listener on an ephemeral loopback port, with the throwaway test
// certificates.
class PhoneServer
{
public:
    // `certificateFolder` defaults to the test certificates.
    explicit PhoneServer(const QString &certificateFolder = QString());
    quint16 port() const { return server->port(); }
    ServerConnection &listener() { return *server; }

private:
    std::unique_ptr<ServerConnection> server;
};
