#pragma once

#include <QString>

class ClientDataHandler;

// Who may talk to the server: phones prove a white-listed user name and password
// digest, get a token for the connection, and put it in front of later requests.
namespace AccessControl {

struct Credentials
{
    QString userName;
    QString digest;
};

// Decodes the credentials payload: u8 length, user name, u8 length, password digest.
// Lengths reaching past the payload are cut at its end.
Credentials readCredentials(const ClientDataHandler &handler, const char *label);

// True when the white list is empty, or holds the user with a password whose MD5
// digest equals `digest`.
bool checkWhiteList(const QString &userName, const QString &digest);

QString md5Hex(const QString &text);

// True when the request starts with this connection's token. Otherwise logs the
// rejection, pauses the connection's thread for ten seconds, aborts the connection
// and returns false.
bool checkToken(ClientDataHandler &handler, const char *rejectText);

// Checks the credentials of PC_GET_CURRENT_PATH and PC_GET_PATH_LIST; on success names
// the connection and reports it to the window, on failure logs the rejection, sends
// an 8-byte rejection reply of `rejectReplyType` when it is not 0, and aborts.
bool checkCredentials(ClientDataHandler &handler, const char *rejectText, quint8 rejectReplyType);

void getToken(ClientDataHandler &handler);

} // namespace AccessControl
