#pragma once

#include <QByteArray>
#include <QString>

// Who asks the engine: a phone, or the desktop window.
enum SearchCommandType
{
    PhoneSearchCommand = 1,
    DesktopSearchCommand = 2,
};

// Sends one command to the search engine and blocks until its reply has arrived.
// Both directions carry a 12-byte header (byte 0: the low byte of `type`, bytes 4..11:
// the UTF-8 body length, big-endian) followed by the body. Exchanges from several
// threads are serialised. Returns the reply body; empty when there is no engine, the
// reply could not be read or it is larger than 2 MiB (a partial body when the engine
// vanished in the middle of it). A connection that ended or broke is closed, so that
// later calls answer empty at once until an engine connects again.
QByteArray sendSearchCommand(const QString &command, int type);
