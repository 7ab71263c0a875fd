#include "client/AccessControl.h"

#include "app/PasswordMask.h"
#include "app/Settings.h"
#include "app/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace AccessControl {

namespace {

constexpr int rejectPauseSeconds = 10;
constexpr quint32 rejectReplySize = 8;

// `length` bytes from `offset`, cut at the end of the payload.
QString payloadField(const ClientDataHandler &handler, int offset, int length)
{
    const int size = static_cast<int>(handler.getMsgSize());
    const int available = std::max(0, std::min(length, size - offset));
    return QString::fromUtf8(handler.payload() + offset, available);
}

void sendRejection(ClientDataHandler &handler, quint8 type)
{
    std::memset(handler.payload(), 0, rejectReplySize);
    handler.sendReply(type, rejectReplySize);
}

} // namespace

Credentials readCredentials(const ClientDataHandler &handler, const char *label)
{
    Credentials credentials{QStringLiteral("Unknown Device"), QString()};
    const int size = static_cast<int>(handler.getMsgSize());
    const auto *bytes = reinterpret_cast<const quint8 *>(handler.payload());
    if (size > 0) {
        const int userLength = bytes[0];
        qDebug() << "ClientConnection::onReadReady " << threadId() << "emai size " << userLength;
        credentials.userName = payloadField(handler, 1, userLength);
        if (size > userLength + 1) {
            const int passLength = bytes[userLength + 1];
            qDebug() << "ClientConnection::onReadReady " << threadId() << "pass size "
                     << passLength;
            credentials.digest = payloadField(handler, userLength + 2, passLength);
        }
    }
    qDebug() << label << threadId() << "Connection request from user:" << credentials.userName;
    // The digest logs a phone in as well as the password does: never show it.
    qDebug() << label << threadId() << "Connection request from pass:" << passwordMask;
    return credentials;
}

QString md5Hex(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool checkWhiteList(const QString &userName, const QString &digest)
{
    // One consistent copy: the window may replace the list while phones log in.
    const QVector<Account> accounts = whiteList.accounts();
    if (accounts.isEmpty())
        return true;
    for (const Account &account : accounts) {
        if (account.userName == userName && md5Hex(account.password) == digest)
            return true;
    }
    return false;
}

bool checkToken(ClientDataHandler &handler, const char *rejectText)
{
    // A request too short to hold a token is refused like a wrong token.
    const bool hasToken = handler.getMsgSize() >= 8;
    const quint64 received = hasToken ? handler.readU64(4) : 0;
    if (hasToken && handler.token && *handler.token == received)
        return true;
    qWarning() << "ClientConnection::onReadReady " << threadId() << rejectText << handler.peerText()
               << " token " << received;
    QThread::sleep(rejectPauseSeconds);
    handler.abortConnection();
    return false;
}

bool checkCredentials(ClientDataHandler &handler, const char *rejectText, quint8 rejectReplyType)
{
    const Credentials credentials = readCredentials(handler, "ClientConnection::onReadReady ");
    if (!checkWhiteList(credentials.userName, credentials.digest)) {
        qWarning() << "ClientConnection::onReadReady " << threadId() << rejectText
                   << credentials.userName << ", ip " << handler.peerText();
        emit handler.sigLoginRefused(credentials.userName, handler.peerText());
        if (rejectReplyType != 0)
            sendRejection(handler, rejectReplyType);
        handler.abortConnection();
        return false;
    }
    qDebug() << "ClientConnection::onReadReady " << threadId() << "Allow " << credentials.userName;
    handler.setClientInfo(credentials.userName);
    emit handler.sigConnected(handler.name, handler.address);
    return true;
}

void getToken(ClientDataHandler &handler)
{
    const Credentials credentials =
        readCredentials(handler, "ClientConnection::onReadReady PC_GET_TOKEN: ");
    handler.setClientInfo(credentials.userName);
    if (!checkWhiteList(credentials.userName, credentials.digest)) {
        qWarning() << "Reject user " << handler.name << " from " << handler.address;
        emit handler.sigLoginRefused(handler.name, handler.address);
        sendRejection(handler, PC_GET_TOKEN);
        handler.abortConnection();
        return;
    }
    qInfo() << "Allow user " << handler.name << " from " << handler.address;
    emit handler.sigConnected(handler.name, handler.address);

    const quint64 token = QRandomGenerator::system()->generate();
    handler.token = token;
    handler.writeU64(4, token);
    qDebug() << "create new token " << token;
    handler.sendReply(PC_GET_TOKEN, 8);
}

} // namespace AccessControl
