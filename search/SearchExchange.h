#pragma once

#include <QByteArray>
#include <QString>

// Who asks the engine: a phone, or the desktop window.
enum SearchCommandType
{
    PhoneSearchCommand = 1,
    DesktopSearchCommand = 2,
};

// The wire format of one exchange with the search engine. Both directions carry a
// 12-byte header (byte 0: the low byte of `type`, bytes 4..11: the UTF-8 body length,
// big-endian) followed by the body.
namespace SearchExchange {

// The largest reply body taken; a larger one is read off the connection and dropped.
constexpr qint64 maxReplySize = 2 * 1024 * 1024;

// Sends `command` on the engine connection `fd` and reads the reply, in buffers of this
// exchange's own. Returns the reply body, as SearchLink::exchange() describes it;
// `broken` tells whether the connection can no longer be used (the stream ended or
// failed before the whole reply was in).
QByteArray run(int fd, const QString &command, int type, bool &broken);

} // namespace SearchExchange
