#include "client/AccessControl.h"

#include "base/PasswordMask.h"
#include "base/ThreadId.h"
#include "base/WhiteList.h"
#include "client/ClientDataHandler.h"
#include "client/CommandTable.h"
#include "client/MessageType.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace AccessControl {

namespace {

constexpr quint32 rejectReplySize = 8;

// `length` bytes from `offset`, cut at the end of the payload.
QString payloadField(const ClientDataHandler &handler, int offset, int length)
{
    const int size = static_cast<int>(handler.getMsgSize());
    const int available = std::max(0, std::min(length, size - offset));
    return QString::fromUtf8(handler.payload() + offset, available);
}

void refuse(ClientDataHandler &handler, quint8 replyType)
{
    if (replyType != 0) {
        std::memset(handler.payload(), 0, rejectReplySize);
        handler.sendReply(replyType, rejectReplySize);
    }
    handler.abortConnection();
}

// PC_GET_TOKEN: the phone is named by the user it claims, whether it passes or not.
bool admitLogin(ClientDataHandler &handler, const AccessRule &rule)
{
    const Credentials credentials =
        readCredentials(handler, "ClientConnection::onReadReady PC_GET_TOKEN: ");
    handler.setClientInfo(credentials.userName);
    if (!checkWhiteList(handler.services.whiteList, credentials.userName, credentials.digest)) {
        qWarning() << "Reject user " << handler.name << " from " << handler.address;
        emit handler.sigLoginRefused(handler.name, handler.address);
        refuse(handler, rule.refusalReply);
        return false;
    }
    qInfo() << "Allow user " << handler.name << " from " << handler.address;
    emit handler.sigConnected(handler.name, handler.address);
    return true;
}

// The other credential commands name the phone only when it passes.
bool admitCredentials(ClientDataHandler &handler, const AccessRule &rule)
{
    const Credentials credentials = readCredentials(handler, "ClientConnection::onReadReady ");
    if (!checkWhiteList(handler.services.whiteList, credentials.userName, credentials.digest)) {
        qWarning() << "ClientConnection::onReadReady " << threadId() << rule.refusalText
                   << credentials.userName << ", ip " << handler.peerText();
        emit handler.sigLoginRefused(credentials.userName, handler.peerText());
        refuse(handler, rule.refusalReply);
        return false;
    }
    qDebug() << "ClientConnection::onReadReady " << threadId() << "Allow " << credentials.userName;
    handler.setClientInfo(credentials.userName);
    emit handler.sigConnected(handler.name, handler.address);
    return true;
}

bool admitToken(ClientDataHandler &handler, const AccessRule &rule)
{
    // A request too short to hold a token is refused like a wrong token.
    const bool hasToken = handler.getMsgSize() >= 8;
    const quint64 received = hasToken ? handler.readU64(4) : 0;
    if (hasToken && handler.token && *handler.token == received)
        return true;
    qWarning() << "ClientConnection::onReadReady " << threadId() << rule.refusalText
               << handler.peerText() << " token " << received;
    handler.pauseBeforeRefusal();
    handler.abortConnection();
    return false;
}

} // namespace

bool admit(ClientDataHandler &handler, const AccessRule &rule)
{
    switch (rule.access) {
    case Access::None:
        return true;
    case Access::Credentials:
        return rule.refusalText ? admitCredentials(handler, rule) : admitLogin(handler, rule);
    case Access::Token:
        return admitToken(handler, rule);
    }
    return false;
}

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

bool checkWhiteList(const WhiteList &whiteList, const QString &userName, const QString &digest)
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

void issueToken(ClientDataHandler &handler)
{
    const quint64 token = QRandomGenerator::system()->generate();
    handler.token = token;
    handler.writeU64(4, token);
    qDebug() << "create new token " << passwordMask;
    handler.sendReply(PC_GET_TOKEN, 8);
}

} // namespace AccessControl
