/*
 * MyTcpServer takes each descriptor from its ListenAcceptor, checks it, wraps it in a
 * ClientConnection and keeps it in a vector until that connection's finished signal calls
 * release(). ServerConnection only owns MyTcpServer as a QObject child and forwards its signals. A
 * failed start, or an accept error through the acceptor's error callback, goes to turnAway(),
 * which sets full and emits sigTooManyPhones once. The next connection that starts clears full and
 * emits sigPhonesAcceptedAgain. stopConnections() closes the acceptor before stopping the
 * connections it holds.
 */
#include "client/ServerConnection.h"

#include "client/ClientConnection.h"
#include "client/DescriptorLimit.h"
#include "client/ListenSocket.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <unistd.h>

MyTcpServer::MyTcpServer(const PhoneServices &services, const QString &certFolder, QObject *parent)
    : QObject(parent), tls(certFolder), services(services),
      acceptor(
          [this](int descriptor, const QString &peer) { incomingConnection(descriptor, peer); },
          [this](int error) { turnAway(QString::fromLocal8Bit(std::strerror(error))); })
{
}

MyTcpServer::~MyTcpServer()
{
    stopConnections(ServerConnection::stopBudget);
}

void MyTcpServer::listen(int listenDescriptor)
{
    acceptor.start(listenDescriptor);
}

void MyTcpServer::incomingConnection(int socketDescriptor, const QString &peer)
{
    SSL_CTX *context = tls.get();
    // No ClientConnection has taken the descriptor over yet, so it is closed here. A refusal for a
    // missing TLS context or for a busy peer leaves full as it is.
    if (!context || !admitsPeer(peer)) {
        ::close(socketDescriptor);
        return;
    }
    auto connection =
        std::make_unique<ClientConnection>(socketDescriptor, peer, context, timings, services);
    ClientConnection *started = connection.get();
    connect(started, &ClientConnection::sigConnected, this, &MyTcpServer::sigConnected);
    connect(started, &ClientConnection::sigDisConnected, this, &MyTcpServer::sigDisConnected);
    connect(started, &ClientConnection::sigLoginRefused, this, &MyTcpServer::sigLoginRefused);
    // release() finds the connection by address and erases it, and the unique_ptr then destroys
    // it.
    connect(started, &ClientConnection::finished, this, [this, started] { release(started); });
    QString reason;
    // The connection is not kept after a failed start: the unique_ptr destroys it when this
    // returns.
    if (!started->start(reason))
        return turnAway(reason);
    connections.push_back(std::move(connection));
    if (full) {
        full = false;
        emit sigPhonesAcceptedAgain();
    }
}

// Connections that have not logged in cost a host nothing; a limit per address keeps
// places for everyone else.
bool MyTcpServer::admitsPeer(const QString &peer)
{
    // Only connections from the same peer text that have not logged in count. With the limit 32,
    // the 33rd such connection is refused, while logged-in ones from that address are never
    // counted.
    const auto waiting =
        std::count_if(connections.begin(), connections.end(), [&peer](const auto &held) {
            return !held->loggedIn() && held->peer() == peer;
        });
    if (waiting < waitingPerAddress)
        return true;
    if (peerWarning.due())
        qWarning().noquote() << QString("Closing a new connection from %1 at once: %2 connections "
                                        "from that address have not logged in")
                                    .arg(peer)
                                    .arg(waiting);
    return false;
}

void MyTcpServer::turnAway(const QString &reason)
{
    // The limit reported is the number of connections held at this moment, not a configured value.
    const int limit = openConnections();
    if (fullWarning.due())
        qWarning().noquote() << QString("Too many phones connected (limit %1): a new connection "
                                        "was closed at once (%2; open file limit %3). Phones get "
                                        "in again once others leave.")
                                    .arg(limit)
                                    .arg(reason)
                                    .arg(descriptorLimit());
    if (!full) {
        full = true;
        emit sigTooManyPhones(limit);
    }
}

void MyTcpServer::release(ClientConnection *connection)
{
    const auto found =
        std::find_if(connections.begin(), connections.end(),
                     [connection](const auto &held) { return held.get() == connection; });
    if (found == connections.end())
        return; // already released by stopConnections()
    connections.erase(found);
}

void MyTcpServer::stopConnections(std::chrono::milliseconds budget)
{
    acceptor.close();
    for (const auto &connection : connections)
        connection->requestStop();
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (auto &connection : connections) {
        // All threads share one deadline, so the budget bounds the whole wait rather than each
        // connection.
        if (!connection->wait(deadline)) {
            // Destroying a running thread would end the process; leave it to finish
            // on its own.
            qWarning() << "A phone's command was still running at quit; it is left to finish";
            connection->abandon();
            // Ownership is dropped without deleting, so a running object is never destroyed;
            // clear() then only removes an empty pointer.
            connection.release();
        }
    }
    connections.clear();
}

ServerConnection::ServerConnection(const PhoneServices &services, quint16 port,
                                   const QString &certFolder)
    : listenPort(port), server(new MyTcpServer(services, certFolder, this))
{
    connect(server, &MyTcpServer::sigConnected, this, &ServerConnection::sigConnected);
    connect(server, &MyTcpServer::sigDisConnected, this, &ServerConnection::sigDisConnected);
    connect(server, &MyTcpServer::sigLoginRefused, this, &ServerConnection::sigLoginRefused);
    connect(server, &MyTcpServer::sigTooManyPhones, this, &ServerConnection::sigTooManyPhones);
    connect(server, &MyTcpServer::sigPhonesAcceptedAgain, this,
            &ServerConnection::sigPhonesAcceptedAgain);
}

ServerConnection::~ServerConnection()
{
    qDebug() << "~ServerConnection()";
    // This runs before QObject deletes the child server, whose own destructor then finds the list
    // already empty.
    server->stopConnections(stopBudget);
}

bool ServerConnection::startListening()
{
    QString reason;
    // A negative descriptor means no socket could be opened; reason then holds the system's text.
    const int descriptor = openListenSocket(listenPort, reason);
    if (descriptor < 0) {
        qDebug() << "fail to start server";
        qWarning().noquote() << QString("Phones cannot connect: cannot listen on media port %1: %2")
                                    .arg(listenPort)
                                    .arg(reason);
        emit sigListenFailed(reason);
        return false;
    }
    server->listen(descriptor);
    qInfo().noquote() << QString("Listening for phones on port %1").arg(server->serverPort());
    return true;
}
