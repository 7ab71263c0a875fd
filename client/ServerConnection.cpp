#include "client/ServerConnection.h"

#include "app/Settings.h"
#include "client/ClientConnection.h"
#include "client/ListenSocket.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <algorithm>
#include <unistd.h>

MyTcpServer::MyTcpServer(PictureLibrary &pictures, QObject *parent)
    : QTcpServer(parent), tls(certFolder), pictures(pictures)
{
}

MyTcpServer::~MyTcpServer()
{
    stopConnections(ServerConnection::stopBudget);
}

void MyTcpServer::incomingConnection(qintptr socketDescriptor)
{
    SSL_CTX *context = tls.get();
    if (!context) {
        ::close(static_cast<int>(socketDescriptor));
        return;
    }
    connections.push_back(
        std::make_unique<ClientConnection>(socketDescriptor, context, timings, pictures));
    ClientConnection *connection = connections.back().get();
    connect(connection, &ClientConnection::sigConnected, this, &MyTcpServer::sigConnected);
    connect(connection, &ClientConnection::sigDisConnected, this, &MyTcpServer::sigDisConnected);
    connect(connection, &ClientConnection::sigLoginRefused, this, &MyTcpServer::sigLoginRefused);
    connect(connection, &QThread::finished, this, [this, connection] { release(connection); });
    connection->start(QThread::InheritPriority);
}

void MyTcpServer::release(ClientConnection *connection)
{
    const auto found =
        std::find_if(connections.begin(), connections.end(),
                     [connection](const auto &held) { return held.get() == connection; });
    if (found == connections.end())
        return; // already released by stopConnections()
    connection->wait();
    connections.erase(found);
}

void MyTcpServer::stopConnections(std::chrono::milliseconds budget)
{
    close();
    for (const auto &connection : connections)
        connection->requestStop();
    const QDeadlineTimer deadline(budget.count());
    for (auto &connection : connections) {
        if (!connection->wait(deadline)) {
            // Destroying a running thread would end the process; leave it to finish
            // on its own.
            qWarning() << "A phone's command was still running at quit; it is left to finish";
            connection.release();
        }
    }
    connections.clear();
}

ServerConnection::ServerConnection(PictureLibrary &pictures)
    : server(new MyTcpServer(pictures, this))
{
    connect(server, &MyTcpServer::sigConnected, this, &ServerConnection::sigConnected);
    connect(server, &MyTcpServer::sigDisConnected, this, &ServerConnection::sigDisConnected);
    connect(server, &MyTcpServer::sigLoginRefused, this, &ServerConnection::sigLoginRefused);
}

ServerConnection::~ServerConnection()
{
    qDebug() << "~ServerConnection()";
    server->stopConnections(stopBudget);
}

bool ServerConnection::startListening()
{
    const auto port = static_cast<quint16>(mediaPort);
    QString reason;
    const int descriptor = openListenSocket(port, reason);
    if (descriptor < 0 || !server->setSocketDescriptor(descriptor)) {
        if (descriptor >= 0) {
            reason = server->errorString();
            ::close(descriptor);
        }
        qDebug() << "fail to start server";
        qWarning().noquote() << QString("Phones cannot connect: cannot listen on media port %1: %2")
                                    .arg(port)
                                    .arg(reason);
        emit sigListenFailed(reason);
        return false;
    }
    return true;
}
