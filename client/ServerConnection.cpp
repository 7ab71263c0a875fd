#include "client/ServerConnection.h"

#include "app/Settings.h"
#include "client/ClientConnection.h"

#include <QDebug>

void MyTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *connection = new ClientConnection(socketDescriptor);
    connect(connection, &QThread::finished, connection, &QObject::deleteLater);
    connect(connection, &ClientConnection::sigConnected, this, &MyTcpServer::sigConnected);
    connect(connection, &ClientConnection::sigDisConnected, this, &MyTcpServer::sigDisConnected);
    connect(connection, &ClientConnection::sigLoginRefused, this, &MyTcpServer::sigLoginRefused);
    connection->start(QThread::InheritPriority);
}

ServerConnection::ServerConnection() : server(new MyTcpServer(this))
{
    connect(server, &MyTcpServer::sigConnected, this, &ServerConnection::sigConnected);
    connect(server, &MyTcpServer::sigDisConnected, this, &ServerConnection::sigDisConnected);
    connect(server, &MyTcpServer::sigLoginRefused, this, &ServerConnection::sigLoginRefused);
}

ServerConnection::~ServerConnection()
{
    qDebug() << "~ServerConnection()";
    server->close();
}

bool ServerConnection::startListening()
{
    if (!server->listen(QHostAddress::Any, static_cast<quint16>(mediaPort))) {
        qDebug() << "fail to start server";
        return false;
    }
    return true;
}
