#include "tests/common/PhoneServer.h"

#include "app/Settings.h"
#include "tests/common/TestDirs.h"

PhoneServer::PhoneServer(const QString &certificateFolder)
{
    certFolder = certificateFolder.isEmpty() ? testCertDir() : certificateFolder;
    mediaPort = 0;
    server = std::make_unique<ServerConnection>();
    server->startListening();
}
