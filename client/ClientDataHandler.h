#pragma once

#include "client/ClientSession.h"
#include "client/MessageChannel.h"
#include "client/PhoneServices.h"

#include <QObject>

#include <chrono>

class ConnectionStop;
class MessageStream;

// One phone's session on its connection thread: takes its requests off the stream one
// after the other, runs the command of each once its access rule is met, and gives the
// commands the request, the session and the way to answer.
class ClientDataHandler : public QObject
{
    Q_OBJECT
public:
    // `peer` is the phone's address as log lines show it; a refused token holds the
    // connection for `rejectPause` unless `stop` ends it sooner. The commands use
    // `services`.
    ClientDataHandler(MessageStream &stream, const QString &peer, ConnectionStop &stop,
                      std::chrono::milliseconds rejectPause, const PhoneServices &services);
    ~ClientDataHandler() override;

    // Reads and answers messages one after the other until the stream ends.
    void serve();

    // The request being served, from the start of its payload or after its token.
    RequestReader request() const { return channel.request(); }
    RequestReader requestAfterToken() const;

    // A reply is built in the buffer the request came in: a command reads all it needs
    // of the request before it starts its reply. See MessageChannel.
    ReplyWriter reply() { return channel.reply(); }
    void send(quint8 type, const ReplyWriter &reply, const QByteArray &body = QByteArray())
    {
        channel.send(type, reply, body);
    }
    void sendFile(quint8 type, const ReplyWriter &reply, const ServedFile &file)
    {
        channel.sendFile(type, reply, file);
    }

    QString peerText() const { return session.peer; }
    void abortConnection() { channel.abort(); }
    // Holds a refused request before its connection is closed (see the constructor).
    void pauseBeforeRefusal();

    const PhoneServices services;
    ClientSession session;

signals:
    void sigConnected(const QString &name, const QString &address);
    // A credential check refused the user name `name` from `address`.
    void sigLoginRefused(const QString &name, const QString &address);

private:
    void dispatch();

    MessageChannel channel;
    ConnectionStop &stop;
    std::chrono::milliseconds rejectPause;
};
