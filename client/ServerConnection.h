#pragma once

#include <QObject>
#include <QTcpServer>

// The listener for phones: every accepted connection gets a thread of its own.
class MyTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

signals:
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigLoginRefused(const QString &name, const QString &address);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};

// Owns the listener and reports, on its own thread, every phone that logs in and every
// connection that ends.
class ServerConnection : public QObject
{
    Q_OBJECT
public:
    ServerConnection();
    ~ServerConnection() override;

    // Listens on every local address on the media port; false when that fails.
    bool startListening();
    quint16 port() const { return server->serverPort(); }

signals:
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    // A phone's user name or password was refused.
    void sigLoginRefused(const QString &name, const QString &address);

private:
    MyTcpServer *server;
};
