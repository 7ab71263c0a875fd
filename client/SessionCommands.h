#pragma once

class ClientDataHandler;

// The commands any phone may send before it logs in: the liveness check and the
// server's identity.
namespace SessionCommands {

void checkAlive(ClientDataHandler &handler);
void reportIdentity(ClientDataHandler &handler);

} // namespace SessionCommands
