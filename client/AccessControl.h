#pragma once

#include "client/RequestReader.h"

#include <QString>

class ClientDataHandler;
class WhiteList;
struct AccessRule;

// Who may talk to the server: phones prove a white-listed user name and password
// digest, get a token for the connection, and put it in front of later requests.
namespace AccessControl {

struct Credentials
{
    QString userName;
    QString digest;
};

// Whether the current request meets `rule`. A request that does not is refused here
// (warning, optional reply, closed connection) and must not be served.
bool admit(ClientDataHandler &handler, const AccessRule &rule);

// Decodes the credentials payload: u8 length, user name, u8 length, password digest.
// Lengths reaching past the payload are cut at its end.
Credentials readCredentials(RequestReader request, const char *label);

// True when whiteList is empty, or holds the user with a password whose MD5 digest
// equals `digest`. The one place that reads the white list.
bool checkWhiteList(const WhiteList &whiteList, const QString &userName, const QString &digest);

QString md5Hex(const QString &text);

// PC_GET_TOKEN, once its credentials passed: a fresh token for this connection.
void issueToken(ClientDataHandler &handler);

} // namespace AccessControl
