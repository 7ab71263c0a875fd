#include "tests/common/PhoneServer.h"

#include "base/Settings.h"
#include "tests/common/TestDirs.h"

ConnectionTimings PhoneServer::quickTimings()
{
    ConnectionTimings timings;
    timings.rejectPause = std::chrono::milliseconds(0);
    return timings;
}

PhoneServer::PhoneServer(const QString &certificateFolder, const ConnectionTimings &timings)
{
    certFolder = certificateFolder.isEmpty() ? testCertDir() : certificateFolder;
    mediaPort = 0;
    server = std::make_unique<ServerConnection>(shared.services());
    server->setTimings(timings);
    server->startListening();
}
