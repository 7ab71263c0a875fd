/*
 * Builds the phone listener over a PhoneServiceSet of its own, taking port and certificate folder
 * from that set's settings, and starts it listening in the constructor.
 */
#include "tests/common/PhoneServer.h"

ConnectionTimings PhoneServer::quickTimings()
{
    ConnectionTimings timings;
    timings.rejectPause = std::chrono::milliseconds(0);
    return timings;
}

PhoneServer::PhoneServer(const ConfigContents &contents, const ConnectionTimings &timings)
    : services(contents)
{
    const ServerConfig &config = services.settings.config();
    server = std::make_unique<ServerConnection>(
        services.services(), static_cast<quint16>(config.mediaPort), config.certFolder);
    // Timings are set before startListening, so they hold from the first connection.
    server->setTimings(timings);
    server->startListening();
}
