/*
 * Serves one phone's messages in turn. serve() reads each message from the channel, dispatch()
 * looks up its command and runs it only when AccessControl::admit accepts the command's rule, and
 * endMessage then readies the channel for the next one.
 */
#include "client/ClientDataHandler.h"

#include "base/ThreadId.h"
#include "client/AccessControl.h"
#include "client/CommandTable.h"
#include "client/ConnectionStop.h"

#include <QDebug>

ClientDataHandler::ClientDataHandler(MessageStream &stream, const QString &peer,
                                     ConnectionStop &stop, std::chrono::milliseconds rejectPause,
                                     const PhoneServices &services)
    : services(services), session(peer, services.thumbnails), channel(stream, peer), stop(stop),
      rejectPause(rejectPause)
{
}

ClientDataHandler::~ClientDataHandler()
{
    qDebug() << "ClientDataHandler::~ClientDataHandler " << threadId();
}

void ClientDataHandler::serve()
{
    // Without a buffer no message can be read, so the connection is aborted before the loop
    // starts.
    if (!channel.hasBuffer()) {
        qWarning() << "ClientConnection::onReadReady " << threadId()
                   << " no memory for the message buffer of " << session.peer;
        return abortConnection();
    }
    while (channel.getMsg()) {
        dispatch();
        channel.endMessage();
    }
}

RequestReader ClientDataHandler::requestAfterToken() const
{
    RequestReader reader = request();
    // Skips the leading u64 token; its value is not checked here.
    reader.u64();
    return reader;
}

void ClientDataHandler::pauseBeforeRefusal()
{
    stop.pause(rejectPause);
}

void ClientDataHandler::dispatch()
{
    // An unknown type finds no command and is dropped without a reply; admit itself refuses a
    // request that fails the rule.
    const Command *command = findCommand(channel.getMsgType());
    if (command && AccessControl::admit(*this, command->rule))
        command->run(*this);
}
