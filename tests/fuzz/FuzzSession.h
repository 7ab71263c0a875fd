#pragma once

#include "base/ConfigFile.h"

#include <QByteArray>
#include <QString>

// What the fuzzed session and its seed requests agree on: the shared folder with a
// few pictures, the one white-listed account and the token the session starts with
// (a login would replace it with a random one).
namespace FuzzSession {

constexpr quint64 token = 0x1122334455667788;
const char *const user = "ann";
const char *const password = "pw";

// The folder the server shares, in the build tree (never under a folder the picture
// scan skips).
QString sharedFolder();
// Makes the shared folder's files if they are missing; returns the server's settings.
ConfigContents prepare();

QByteArray message(quint8 type, const QByteArray &payload = QByteArray());
QByteArray credentials();
QByteArray withToken(const QByteArray &rest = QByteArray());
QByteArray u16(quint16 value);
QByteArray u64(quint64 value);

} // namespace FuzzSession
