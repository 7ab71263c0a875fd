#pragma once

#include <QByteArray>
#include <QThread>

class SearchLink;
class ServerSearch;

// A ServerSearch for `link` on its own thread, started the way the program starts it:
// listen() first, then its startServer() slot invoked queued, by name. It expects an
// engine with key().
class SearchServerThread
{
public:
    // `link` must outlive this object.
    explicit SearchServerThread(SearchLink &link);
    SearchServerThread(const SearchServerThread &) = delete;
    SearchServerThread &operator=(const SearchServerThread &) = delete;
    ~SearchServerThread();

    // Listens on `port` (0: the system picks one) and starts the server; false when it
    // cannot listen.
    bool start(int port = 0);
    // The port the server listens on.
    int port() const;
    // The launch key the server expects now.
    QByteArray key() const { return engineKey; }
    // Makes the server expect a new key, as a new launch does, and returns it.
    QByteArray newKey();
    // Makes the server expect `key`, as the program does for each engine it launches.
    void expectEngine(const QByteArray &key);
    // Waits until an engine connection has been accepted and stored.
    bool waitForEngine(int timeoutMs = 10000) const;
    // Closes the link as quitting does and waits for the thread to end; false when it
    // hangs.
    bool stop(int timeoutMs = 10000);

private:
    SearchLink &link;
    QThread thread;
    ServerSearch *server;
    QByteArray engineKey;
};
