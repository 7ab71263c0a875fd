/*
 * Decides whether a phone's command may run, from its AccessRule: no check, a user name and
 * password digest checked against the white list, or the session's token. Credential commands
 * either log the phone in, naming the session after the claimed user whether it passes or not, or
 * name it only on success. Refusing a credential command sends an all-zero reply when the rule has
 * a reply type, then aborts the connection. issueToken stores a random token in the session;
 * admitToken later compares each request's leading value with it.
 */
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

namespace AccessControl {

namespace {

// The refusal reply has the size of the command's usual 8-byte answer, all zero.
void refuse(ClientDataHandler &handler, quint8 replyType)
{
    // A reply type of 0 means the phone gets no answer, only the dropped connection.
    if (replyType != 0)
        handler.send(replyType, handler.reply().u64(0));
    handler.abortConnection();
}

// PC_GET_TOKEN: the phone is named by the user it claims, whether it passes or not.
bool admitLogin(ClientDataHandler &handler, const AccessRule &rule)
{
    const Credentials credentials =
        readCredentials(handler.request(), "ClientConnection::onReadReady PC_GET_TOKEN: ");
    ClientSession &session = handler.session;
    // Set before the check so the refusal log and signal carry the name the phone claimed.
    session.setClientInfo(credentials.userName);
    if (!checkWhiteList(handler.services.whiteList, credentials.userName, credentials.digest)) {
        qWarning() << "Reject user " << session.name << " from " << session.address;
        emit handler.sigLoginRefused(session.name, session.address);
        refuse(handler, rule.refusalReply);
        return false;
    }
    qInfo() << "Allow user " << session.name << " from " << session.address;
    emit handler.sigConnected(session.name, session.address);
    return true;
}

// The other credential commands name the phone only when it passes.
bool admitCredentials(ClientDataHandler &handler, const AccessRule &rule)
{
    const Credentials credentials =
        readCredentials(handler.request(), "ClientConnection::onReadReady ");
    if (!checkWhiteList(handler.services.whiteList, credentials.userName, credentials.digest)) {
        qWarning() << "ClientConnection::onReadReady " << threadId() << rule.refusalText
                   << credentials.userName << ", ip " << handler.peerText();
        emit handler.sigLoginRefused(credentials.userName, handler.peerText());
        refuse(handler, rule.refusalReply);
        return false;
    }
    qDebug() << "ClientConnection::onReadReady " << threadId() << "Allow " << credentials.userName;
    handler.session.setClientInfo(credentials.userName);
    emit handler.sigConnected(handler.session.name, handler.session.address);
    return true;
}

bool admitToken(ClientDataHandler &handler, const AccessRule &rule)
{
    // A request too short to hold a token is refused like a wrong token.
    RequestReader request = handler.request();
    const quint64 received = request.u64();
    const std::optional<quint64> &token = handler.session.token;
    // No token exists until issueToken has run, so any token request before that is refused.
    if (!request.isShort() && token && *token == received)
        return true;
    qWarning() << "ClientConnection::onReadReady " << threadId() << rule.refusalText
               << handler.peerText() << " token " << received;
    handler.pauseBeforeRefusal();
    // Token refusals send no reply at all.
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
        // A rule without refusal text selects the login path; one with text uses it in the
        // warning.
        return rule.refusalText ? admitCredentials(handler, rule) : admitLogin(handler, rule);
    case Access::Token:
        return admitToken(handler, rule);
    }
    // Reached only for a value outside the enum, which is refused.
    return false;
}

Credentials readCredentials(RequestReader request, const char *label)
{
    // Each field is a length byte (0..255) then that much text; a request with no bytes gives
    // Unknown Device and an empty digest.
    Credentials credentials{QStringLiteral("Unknown Device"), QString()};
    if (request.left() > 0) {
        const int userLength = request.u8();
        qDebug() << "ClientConnection::onReadReady " << threadId() << "emai size " << userLength;
        credentials.userName = request.text(userLength);
        if (request.left() > 0) {
            const int passLength = request.u8();
            qDebug() << "ClientConnection::onReadReady " << threadId() << "pass size "
                     << passLength;
            credentials.digest = request.text(passLength);
        }
    }
    qDebug() << label << threadId() << "Connection request from user:" << credentials.userName;
    // The digest logs a phone in as well as the password does: never show it.
    qDebug() << label << threadId() << "Connection request from pass:" << passwordMask;
    return credentials;
}

QString md5Hex(const QString &text)
{
    // An empty password gives an empty digest, so such an account matches only a phone that sends
    // no digest.
    if (text.isEmpty())
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool checkWhiteList(const WhiteList &whiteList, const QString &userName, const QString &digest)
{
    // One consistent copy: the window may replace the list while phones log in.
    const QVector<Account> accounts = whiteList.accounts();
    // An empty white list admits every phone, whatever it sends.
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
    // Replaces any earlier token, so only the latest one passes admitToken.
    handler.session.token = token;
    qDebug() << "create new token " << passwordMask;
    handler.send(PC_GET_TOKEN, handler.reply().u64(token));
}

} // namespace AccessControl
