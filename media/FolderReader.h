#pragma once

#include "media/FolderEntry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class NameFilter;
struct stat;

// Reads folders straight from the file system, which keeps large scans cheap: only
// entries that may be kept are examined, each relative to the folder's descriptor, and
// names are copied into the listing's one buffer.
class FolderReader
{
public:
    // Lists one level of folder (a path in UTF-8) into listing, replacing what it held.
    // Hidden names (so also "." and "..") are left out. Sub-folders (links to folders
    // included) are always kept; regular files (links to them included) only when
    // their name matches files. Links that do not lead to a folder, broken ones
    // included, are noted as links.
    static void read(const QByteArray &folder, const NameFilter &files, FolderListing &listing);

    // The modification time of path (links followed) in milliseconds since the epoch,
    // when it is a folder or a regular file; nothing for anything else (a named pipe, a
    // socket, a device) and when it is missing or can't be examined.
    static std::optional<qint64> modifiedMs(const QString &path);

    // The modification time recorded in status, in milliseconds since the epoch.
    static qint64 toMs(const struct stat &status);

    // folder made absolute and cleaned of ".", ".." and doubled or trailing separators.
    static QString cleanAbsolute(const QString &folder);

    // The path of the entry called name inside the cleaned folder.
    static QString childPath(const QString &folder, const QString &name);
    static QByteArray childPath(const QByteArray &folder, const char *name, int length);
};

// How a walk reads one folder: FolderReader::read() but in tests. A walk reads several
// folders at once, on threads of its own.
using FolderRead =
    std::function<void(const QByteArray &folder, const NameFilter &files, FolderListing &listing)>;

// Modification time of path in milliseconds since the epoch (UTC); 0 for a missing or
// unreadable path, and for anything but a folder or a regular file.
qint64 fileModifiedMs(const QString &path);
