/*
 * Lays out the fixed-size identity datagram from a device id and a machine name, padding the rest
 * with zeros.
 */
#include "discovery/IdentityRecord.h"

#include <QSysInfo>

#include <algorithm>

namespace IdentityRecord {

QByteArray build(const QString &id, const QString &machineName)
{
    const QByteArray idBytes = id.toUtf8();
    const QByteArray nameBytes = machineName.toUtf8();
    const int idLength = std::min<int>(idBytes.size(), 16);
    // The name gets what the id leaves. A 20-byte id is cut to 16, so the name may take up to 106
    // bytes, which fills all 128.
    const int nameLength = std::min<int>(nameBytes.size(), 122 - idLength);

    QByteArray record(size, '\0');
    char *out = record.data();
    std::copy_n("TLVR", 4, out);
    out[4] = static_cast<char>(idLength);
    std::copy_n(idBytes.constData(), idLength, out + 5);
    out[5 + idLength] = static_cast<char>(nameLength);
    std::copy_n(nameBytes.constData(), nameLength, out + 6 + idLength);
    return record;
}

QByteArray current(const QString &deviceId)
{
    return build(deviceId, QSysInfo::prettyProductName());
}

} // namespace IdentityRecord
