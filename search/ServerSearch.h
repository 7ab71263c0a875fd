#pragma once

#include <QByteArray>
#include <QObject>

#include <atomic>

class SearchLink;

// Listens on the loopback search port for the search engine child process and offers
// each connection to the search link, which keeps the one that starts with the launch
// key of the engine last launched (see EngineKey) and closes the others. The listener
// keeps accepting, so a relaunched engine can connect again. listen() opens the port;
// startServer() then runs on a thread of its own until SearchLink::close() shuts the
// listener down.
class ServerSearch : public QObject
{
    Q_OBJECT
public:
    // `link` must outlive this object.
    explicit ServerSearch(SearchLink &link, QObject *parent = nullptr);
    // Closes the listener's duplicate when startServer() never ran.
    ~ServerSearch() override;

    // Opens the listener on the loopback `port` (0: one the system picks) and publishes
    // it in the link, so that quitting can end the wait even before an engine ever
    // connects. Call it once, before startServer(). False after a failure, which it logs.
    bool listen(int port);

    // The port being listened on after listen(); 0 before that and after a failure.
    int boundPort() const { return port; }

    // How long a new connection may stay silent before it is refused; for tests.
    void setKeyWaitMs(int ms) { keyWaitMs = ms; }

public slots:
    // Accepts engine connections until the link is closed; returns at once when listen()
    // did not open a listener.
    void startServer();

private:
    static int openListener(int port);
    static bool bindAndListen(int listener, int port);
    void acceptConnections();
    QByteArray receiveKey(int connection) const;
    void offer(int connection);
    void reportAcceptFailure(int error);

    SearchLink &link;
    int listener = -1; // as published in the link, which closes it
    // A private duplicate of the listener that accept() waits on, so that the link may
    // shut down and close the published descriptor at any moment without its number
    // being reused under the wait; the shutdown reaches the duplicate through the
    // shared socket.
    int waiting = -1;
    std::atomic<int> port{0};
    // The engine sends its key as soon as it has connected; a peer silent for this long
    // is not the engine.
    std::atomic<int> keyWaitMs{2000};
};
