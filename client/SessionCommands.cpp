#include "client/SessionCommands.h"

#include "base/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"
#include "discovery/IdentityRecord.h"

#include <QDebug>

namespace SessionCommands {

void checkAlive(ClientDataHandler &handler)
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_CHECK_ALIVE";
    // Answered with an empty payload even when the request carried one, so the reply
    // never announces bytes that do not follow.
    handler.send(PC_CHECK_ALIVE, handler.reply());
}

void reportIdentity(ClientDataHandler &handler)
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_ID "
             << handler.request().size() << ", ip " << handler.peerText();
    const QByteArray record = IdentityRecord::current(handler.services.deviceId);
    handler.send(PC_GET_ID, handler.reply().bytes(record));
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_ID report to "
             << handler.peerText();
}

} // namespace SessionCommands
