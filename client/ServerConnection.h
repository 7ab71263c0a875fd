#pragma once

#include <QObject>
#include <QTcpServer>

// The listener for phones: every accepted connection gets a thread of its own.
class MyTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};

class ServerConnection : public QObject
{
    Q_OBJECT
public:
    ServerConnection();
    ~ServerConnection() override;

    // Listens on every local address on the media port; false when that fails.
    bool startListening();
    quint16 port() const { return server->serverPort(); }

private:
    MyTcpServer *server;
};
