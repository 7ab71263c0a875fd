#pragma once

#include <QByteArray>
#include <QObject>

#include <atomic>

// Listens on the loopback search port for the search engine child process and keeps
// its connection in searchEngineSocket. A connection counts as the engine only when its
// first bytes are the launch key of the engine last launched (see EngineKey); others
// are closed. The listener keeps accepting, so a relaunched engine can connect again.
// Runs on its own thread: startServer() blocks until closeSearchSockets() shuts the
// listener down.
class ServerSearch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The port being listened on once startServer() waits for the engine (the system
    // picks one when the search port is 0); 0 before that and after a failed start.
    int boundPort() const { return port; }

    // Lets the next connection that starts with `key`, and only that one, become the
    // engine connection, and ends the current one: it belongs to an engine that is being
    // replaced. Safe from any thread; call it before the engine is launched.
    void expectEngine(const QByteArray &key);

    // How long a new connection may stay silent before it is refused; for tests.
    void setKeyWaitMs(int ms) { keyWaitMs = ms; }

public slots:
    void startServer();

private:
    static int openListener();
    static bool bindAndListen(int listener);
    void publishListener(int listener);
    void acceptConnections(int listener, int waiting);
    QByteArray receiveKey(int connection) const;
    void adopt(int listener, int connection, const QByteArray &key);
    static void reportAcceptFailure(int listener, int error);

    QByteArray expectedKey; // guarded by searchMutex; empty: every connection is refused
    std::atomic<int> port{0};
    // The engine sends its key as soon as it has connected; a peer silent for this long
    // is not the engine.
    std::atomic<int> keyWaitMs{2000};
};
