#pragma once

#include "client/ConnectionStop.h"
#include "client/ConnectionTimings.h"
#include "client/PhoneServices.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <future>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;

// Serves one phone on a thread of its own: it secures the accepted socket with TLS,
// runs the phone's session until the phone goes away or the connection is stopped,
// and releases everything it made. The thread runs no event loop, so it costs the
// phone no descriptor beyond its socket. The listener owns this object, which belongs
// to the listener's thread: the signals, emitted on the phone's thread, reach the
// listener queued.
class ClientConnection : public QObject
{
    Q_OBJECT
public:
    // Takes over the accepted socket of the peer with address text `peer`; `tls` must
    // outlive the thread.
    ClientConnection(qintptr socketDescriptor, const QString &peer, SSL_CTX *tls,
                     const ConnectionTimings &timings, const PhoneServices &services);
    // The thread must have ended (wait()) or never started.
    ~ClientConnection() override;

    // Starts serving; false with the system's reason when no thread could be made. The
    // socket is then closed with this object.
    bool start(QString &reason);
    // Ends the session soon, from any thread: blocked reads, writes and pauses return.
    void requestStop() { stop.request(); }
    // Waits until the thread has ended, at most until `deadline`; true when it has.
    bool wait(std::chrono::steady_clock::time_point deadline);
    // Leaves a thread that did not end in time to finish on its own; this object must
    // then never be destroyed.
    void abandon();

    const QString &peer() const { return peerText; }
    // Whether the phone has passed a credential check; follows sigConnected.
    bool loggedIn() const { return hasLoggedIn; }

signals:
    // A login passed the white list.
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigLoginRefused(const QString &name, const QString &address);
    // The session is over and the thread about to end.
    void finished();

private:
    void run();

    qintptr socketDescriptor;
    QString peerText;
    SSL_CTX *tls;
    ConnectionTimings timings;
    PhoneServices services;
    ConnectionStop stop;
    bool hasLoggedIn = false;
    bool started = false;
    std::thread thread;
    std::promise<void> ended;
    std::future<void> endedFuture = ended.get_future();
};
