#include "client/SessionCommands.h"

#include "base/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"
#include "discovery/IdentityRecord.h"

#include <QDebug>

#include <cstring>

namespace SessionCommands {

void checkAlive(ClientDataHandler &handler)
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_CHECK_ALIVE";
    // Answered with an empty payload even when the request carried one, so the reply
    // never announces bytes that do not follow.
    handler.sendReply(PC_CHECK_ALIVE, 0);
}

void reportIdentity(ClientDataHandler &handler)
{
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_ID "
             << handler.getMsgSize() << ", ip " << handler.peerText();
    const QByteArray record = IdentityRecord::current(handler.services.deviceId);
    std::memcpy(handler.payload(), record.constData(), record.size());
    handler.sendReply(PC_GET_ID, record.size());
    qDebug() << "ClientConnection::onReadReady " << threadId() << " PC_GET_ID report to "
             << handler.peerText();
}

} // namespace SessionCommands
