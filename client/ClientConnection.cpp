#include "client/ClientConnection.h"

#include "app/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/ConnectionCount.h"
#include "client/PeerAddress.h"
#include "client/TlsStream.h"

#include <QDebug>
#include <QHostAddress>

#include <sys/socket.h>

namespace {

QString peerOf(int descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return QString();
    return peerAddressText(QHostAddress(reinterpret_cast<const sockaddr *>(&address)));
}

} // namespace

ClientConnection::ClientConnection(qintptr socketDescriptor, SSL_CTX *tls,
                                   const ConnectionTimings &timings, PictureLibrary &pictures)
    : socketDescriptor(socketDescriptor), tls(tls), timings(timings), pictures(pictures)
{
    qDebug() << "ClientConnection::ClientConnection " << socketDescriptor << ", conn "
             << connectionCount.load();
}

ClientConnection::~ClientConnection()
{
    qDebug() << "ClientConnection::~ClientConnection " << socketDescriptor << ", conn "
             << connectionCount.load();
}

void ClientConnection::run()
{
    qDebug() << "ClientConnection::run " << threadId();
    const int descriptor = static_cast<int>(socketDescriptor);
    const QString peer = peerOf(descriptor);
    TlsStream stream(tls, descriptor, stop);
    ClientDataHandler handler(stream, peer, stop, timings.rejectPause, pictures);
    // Queued to this object's thread, ahead of the disconnection below.
    connect(&handler, &ClientDataHandler::sigConnected, this, &ClientConnection::sigConnected);
    connect(&handler, &ClientDataHandler::sigLoginRefused, this,
            &ClientConnection::sigLoginRefused);

    const TlsStream::Handshake handshake = stream.accept(timings.handshakeDeadline);
    if (handshake == TlsStream::Handshake::TimedOut)
        qDebug() << "ClientConnection::run " << threadId() << " no TLS handshake within "
                 << timings.handshakeDeadline.count() << " ms, closing " << peer;
    const bool secured = handshake == TlsStream::Handshake::Completed;
    qDebug() << "ClientConnection::run " << threadId() << " peer " << secured;
    if (secured)
        handler.serve();

    qDebug() << "ClientConnection::onDisconnected " << socketDescriptor;
    qInfo() << "Disconnect user " << handler.name << " from " << handler.address;
    emit sigDisConnected(handler.name, handler.address);
}
