#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>

// The link to the search engine: the listener on the search port, the connection of the
// engine last launched, and the lock that lets one exchange at a time use it. Created
// once by main and shared by the listener's thread (ServerSearch), everyone who searches
// (phones and the window) and quitting; each test makes its own.
class SearchLink
{
public:
    // What became of a connection offered to the link.
    enum class Offer
    {
        Adopted, // it is the engine connection now
        Refused, // it did not start with the expected key, and was closed
        Closed,  // the link had been closed meanwhile, and so was it
    };

    SearchLink() = default;
    SearchLink(const SearchLink &) = delete;
    SearchLink &operator=(const SearchLink &) = delete;
    ~SearchLink();

    // Sends one command to the engine and blocks until its reply has arrived; see
    // SearchExchange for the format. Exchanges from several threads take turns. Returns
    // the reply body: empty when there is no engine, the reply could not be read or is
    // too large (a partial body when the engine vanished in the middle of it). A
    // connection that ended or broke is closed, so that later calls answer empty at
    // once until an engine connects again.
    QByteArray exchange(const QString &command, int type);

    // Lets the next connection that starts with `key`, and only that one, become the
    // engine connection, and ends the current one: it belongs to an engine that is being
    // replaced. An empty key lets none in.
    void expectEngine(const QByteArray &key);

    // Makes an exchange that is waiting for the engine return at once (with what it has
    // read so far); used when quitting, so a stuck engine cannot hold up the exit.
    // Later exchanges fail at once.
    void interrupt();

    // Closes the engine connection and shuts down and closes the listener, once the
    // running exchange has ended. Shutting the listener down also wakes a thread waiting
    // in accept() on a duplicate of it.
    void close();

    // For the listener's thread: `listener` becomes the link's listener.
    void publishListener(int listener);
    // For the listener's thread: offers a new connection on `listener` that sent `key`.
    // The link takes the connection in every case.
    Offer offer(int listener, int connection, const QByteArray &key);
    // For the listener's thread, when `listener` failed: closes it unless close() did
    // already. False when it had been closed already (the failure was the shutdown).
    bool withdrawListener(int listener);

    // The descriptors, as they are at this moment; -1 when none.
    int listenerDescriptor() const { return listenSocket; }
    int engineDescriptor() const { return engineSocket; }

private:
    void closeEngineConnection();

    // Serialises every exchange with the engine and every change of the two sockets.
    QMutex mutex;
    // Held while the engine connection is shut down or closed, so that an interruption,
    // which does not wait for `mutex`, never reaches a descriptor number that was closed
    // and handed out again meanwhile.
    QMutex engineLifetime;
    // Written only under `mutex`; being atomic, they may also be peeked at without it.
    std::atomic<int> listenSocket{-1};
    std::atomic<int> engineSocket{-1};
    QByteArray expectedKey; // guarded by `mutex`; empty: every connection is refused
};
