#pragma once

#include <QByteArray>
#include <QString>

// The 128-byte record that identifies this server: the magic "TLVR", the length and
// UTF-8 bytes of the device id (at most 16), the length and UTF-8 bytes of the
// machine name (at most 122 minus the id length), then zero bytes. Sent as the
// discovery datagram and as the answer to a phone's identity request.
namespace IdentityRecord {
constexpr int size = 128;

QByteArray build(const QString &id, const QString &machineName);
// The record of this server, whose device id is `deviceId`: that and the system's pretty
// product name.
QByteArray current(const QString &deviceId);
} // namespace IdentityRecord
