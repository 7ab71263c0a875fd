/*
 * Serves one phone's connection on its own std::thread. start() launches run(), which does the TLS
 * handshake on the accepted descriptor, serves requests through a ClientDataHandler, reports the
 * disconnection and then fulfils the `ended` promise. wait() waits on the matching future until a
 * deadline and then joins; abandon() detaches instead. The destructor joins any remaining thread
 * and closes the descriptor itself only when no thread was started.
 */
#include "client/ClientConnection.h"

#include "base/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/ConnectionCount.h"
#include "client/TlsStream.h"

#include <QDebug>

#include <system_error>
#include <unistd.h>

ClientConnection::ClientConnection(qintptr socketDescriptor, const QString &peer, SSL_CTX *tls,
                                   const ConnectionTimings &timings, const PhoneServices &services)
    : socketDescriptor(socketDescriptor), peerText(peer), tls(tls), timings(timings),
      services(services)
{
    qDebug() << "ClientConnection::ClientConnection " << socketDescriptor << ", conn "
             << services.connections.load();
    // Delivered on this object's thread, like every signal emitted by the phone's thread.
    connect(this, &ClientConnection::sigConnected, this, [this] { hasLoggedIn = true; });
}

ClientConnection::~ClientConnection()
{
    if (thread.joinable())
        thread.join();
    // No thread means no stream ever received the descriptor, so it is closed here.
    if (!started)
        ::close(static_cast<int>(socketDescriptor));
    qDebug() << "ClientConnection::~ClientConnection " << socketDescriptor << ", conn "
             << services.connections.load();
}

bool ClientConnection::start(QString &reason)
{
    try {
        // std::thread throws system_error when no thread can be made; `started` is then left false
        // and `reason` gets the message.
        thread = std::thread(&ClientConnection::run, this);
        started = true;
        return true;
    } catch (const std::system_error &error) {
        reason = QString::fromLocal8Bit(error.code().message().c_str());
        return false;
    }
}

bool ClientConnection::wait(std::chrono::steady_clock::time_point deadline)
{
    if (!thread.joinable())
        return true;
    // On timeout the thread stays joinable, so the caller can wait again or abandon it.
    if (endedFuture.wait_until(deadline) != std::future_status::ready)
        return false;
    thread.join();
    return true;
}

void ClientConnection::abandon()
{
    thread.detach();
}

void ClientConnection::run()
{
    qDebug() << "ClientConnection::run " << threadId();
    const int descriptor = static_cast<int>(socketDescriptor);
    {
        TlsStream stream(tls, descriptor, stop);
        ClientDataHandler handler(stream, peerText, stop, timings.rejectPause, services);
        // Queued to this object's thread, ahead of the disconnection below.
        connect(&handler, &ClientDataHandler::sigConnected, this, &ClientConnection::sigConnected);
        connect(&handler, &ClientDataHandler::sigLoginRefused, this,
                &ClientConnection::sigLoginRefused);

        const TlsStream::Handshake handshake = stream.accept(timings.handshakeDeadline);
        if (handshake == TlsStream::Handshake::TimedOut)
            qDebug() << "ClientConnection::run " << threadId() << " no TLS handshake within "
                     << timings.handshakeDeadline.count() << " ms, closing " << peerText;
        const bool secured = handshake == TlsStream::Handshake::Completed;
        qDebug() << "ClientConnection::run " << threadId() << " peer " << secured;
        if (secured) {
            // readsTimedOut afterwards tells whether serve ended because no request came within
            // this limit.
            stream.limitReadsUntilRequest(timings.firstRequestDeadline);
            handler.serve();
            if (stream.readsTimedOut())
                qInfo() << "ClientConnection::run " << threadId() << " no request within "
                        << timings.firstRequestDeadline.count()
                        << " ms of the TLS handshake, closing " << peerText;
        }

        qDebug() << "ClientConnection::onDisconnected " << socketDescriptor;
        const ClientSession &session = handler.session;
        qInfo() << "Disconnect user " << session.name << " from " << session.address;
        // Emitted for every connection, including a failed handshake, with an empty name when no
        // login was recorded.
        emit sigDisConnected(session.name, session.address);
    }
    emit finished();
    ended.set_value();
}
