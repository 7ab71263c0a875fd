#pragma once

#include "client/ConnectionTimings.h"
#include "client/TlsContext.h"

#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <memory>
#include <vector>

class ClientConnection;
class PictureLibrary;

// The listener for phones: every accepted connection gets a thread of its own, which
// this object owns until the thread has finished.
class MyTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    // `pictures` serves the picture list to every phone; it must outlive the server.
    explicit MyTcpServer(PictureLibrary &pictures, QObject *parent = nullptr);
    ~MyTcpServer() override;

    void setTimings(const ConnectionTimings &newTimings) { timings = newTimings; }
    int openConnections() const { return static_cast<int>(connections.size()); }
    // Stops every connection and waits for their threads, at most `budget` in all.
    void stopConnections(std::chrono::milliseconds budget);

signals:
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigLoginRefused(const QString &name, const QString &address);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void release(ClientConnection *connection);

    TlsContext tls;
    PictureLibrary &pictures;
    ConnectionTimings timings;
    std::vector<std::unique_ptr<ClientConnection>> connections;
};

// Owns the listener and reports, on its own thread, every phone that logs in and every
// connection that ends.
class ServerConnection : public QObject
{
    Q_OBJECT
public:
    // How long quitting waits for the phones' threads, in all.
    static constexpr std::chrono::milliseconds stopBudget{3000};

    // `pictures` serves the picture list to every phone; it must outlive the listener.
    explicit ServerConnection(PictureLibrary &pictures);
    // Stops the phones' connections and waits for them (at most stopBudget).
    ~ServerConnection() override;

    // Listens on every local address on the media port. On failure it warns, naming
    // the port and the system's reason, emits sigListenFailed and returns false.
    bool startListening();
    quint16 port() const { return server->serverPort(); }
    void setTimings(const ConnectionTimings &timings) { server->setTimings(timings); }
    // Connections whose thread has not been released yet.
    int openConnections() const { return server->openConnections(); }

signals:
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigListenFailed(const QString &reason);
    // A phone's user name or password was refused.
    void sigLoginRefused(const QString &name, const QString &address);

private:
    MyTcpServer *server;
};
