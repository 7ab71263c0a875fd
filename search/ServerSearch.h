#pragma once

#include <QObject>

#include <atomic>

// Waits on the loopback search port for the search engine child process and keeps its
// connection in searchEngineSocket. Exactly one connection is ever accepted. Runs on
// its own thread: startServer() blocks until the engine connects or closeSearchSockets()
// shuts the listener down.
class ServerSearch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The port being listened on once startServer() waits for the engine (the system
    // picks one when the search port is 0); 0 before that and after a failed start.
    int boundPort() const { return port; }

public slots:
    void startServer();

private:
    static int openListener();
    static bool bindAndListen(int listener);
    void publishListener(int listener);
    static void keepEngine(int listener, int engine);
    static void reportAcceptFailure(int listener, int error);

    std::atomic<int> port{0};
};
