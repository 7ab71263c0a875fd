#pragma once

#include <QByteArray>
#include <QThread>

class ServerSearch;

// A ServerSearch on its own thread, started the way the program starts it: its
// startServer() slot is invoked queued, by name. It expects an engine with key().
class SearchServerThread
{
public:
    SearchServerThread();
    SearchServerThread(const SearchServerThread &) = delete;
    SearchServerThread &operator=(const SearchServerThread &) = delete;
    ~SearchServerThread();

    // Sets the search port (0: the system picks one) and starts the server; true once
    // it waits for the engine, false when it does not within timeoutMs.
    bool start(int port = 0, int timeoutMs = 10000);
    // The port the server listens on.
    int port() const;
    // The launch key the server expects now.
    QByteArray key() const { return engineKey; }
    // Makes the server expect a new key, as a new launch does, and returns it.
    QByteArray newKey();
    // Makes the server expect `key`, as the program does for each engine it launches.
    void expectEngine(const QByteArray &key);
    // Waits until an engine connection has been accepted and stored.
    static bool waitForEngine(int timeoutMs = 10000);
    // Closes the search sockets as quitting does and waits for the thread to end;
    // false when it hangs.
    bool stop(int timeoutMs = 10000);

private:
    QThread thread;
    ServerSearch *server;
    QByteArray engineKey;
};
