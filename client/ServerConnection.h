#pragma once

#include "client/ConnectionTimings.h"
#include "client/ListenAcceptor.h"
#include "client/PhoneServices.h"
#include "client/TlsContext.h"
#include "client/WarningPace.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <vector>

class ClientConnection;

// The listener for phones: every accepted connection gets a thread of its own, which
// this object owns until the thread has finished. Connections it cannot serve are
// closed at once, and it goes on serving the others.
class MyTcpServer : public QObject
{
    Q_OBJECT
public:
    // Connections from one address that have not logged in yet; more are closed at
    // once, so that one host cannot take every place.
    static constexpr int waitingPerAddress = 32;

    // The TLS files are those of certFolder (CertificateFiles).
    MyTcpServer(const PhoneServices &services, const QString &certFolder,
                QObject *parent = nullptr);
    ~MyTcpServer() override;

    // Accepts phones on `listenDescriptor`, a listening socket it takes over.
    void listen(int listenDescriptor);
    quint16 serverPort() const { return acceptor.port(); }
    void setTimings(const ConnectionTimings &newTimings) { timings = newTimings; }
    int openConnections() const { return static_cast<int>(connections.size()); }
    // Stops every connection and waits for their threads, at most `budget` in all.
    void stopConnections(std::chrono::milliseconds budget);

signals:
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigLoginRefused(const QString &name, const QString &address);
    // New phones are turned away with `limit` connections open: the process has no
    // descriptor or thread left for another.
    void sigTooManyPhones(int limit);
    // A phone got in again after sigTooManyPhones.
    void sigPhonesAcceptedAgain();

private:
    void incomingConnection(int socketDescriptor, const QString &peer);
    bool admitsPeer(const QString &peer);
    void turnAway(const QString &reason);
    void release(ClientConnection *connection);

    TlsContext tls;
    PhoneServices services;
    ConnectionTimings timings;
    ListenAcceptor acceptor;
    std::vector<std::unique_ptr<ClientConnection>> connections;
    bool full = false;
    WarningPace fullWarning{std::chrono::minutes(1)};
    WarningPace peerWarning{std::chrono::minutes(1)};
};

// Owns the listener and reports, on its own thread, every phone that logs in and every
// connection that ends.
class ServerConnection : public QObject
{
    Q_OBJECT
public:
    // How long quitting waits for the phones' threads, in all.
    static constexpr std::chrono::milliseconds stopBudget{3000};

    // Will listen on `port` (0: a free one the system picks), with the TLS files of
    // certFolder; every phone's session uses `services`.
    ServerConnection(const PhoneServices &services, quint16 port, const QString &certFolder);
    // Stops the phones' connections and waits for them (at most stopBudget).
    ~ServerConnection() override;

    // Listens on every local address on its port and logs the port it listens on. On failure it
    // warns, naming the port and the system's reason, emits sigListenFailed and returns false.
    bool startListening();
    quint16 port() const { return server->serverPort(); }
    // The port it was asked to listen on.
    quint16 requestedPort() const { return listenPort; }
    void setTimings(const ConnectionTimings &timings) { server->setTimings(timings); }
    // Connections whose thread has not been released yet.
    int openConnections() const { return server->openConnections(); }

signals:
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigListenFailed(const QString &reason);
    // New phones are turned away with `limit` connections open, until
    // sigPhonesAcceptedAgain.
    void sigTooManyPhones(int limit);
    void sigPhonesAcceptedAgain();
    // A phone's user name or password was refused.
    void sigLoginRefused(const QString &name, const QString &address);

private:
    quint16 listenPort;
    MyTcpServer *server;
};
