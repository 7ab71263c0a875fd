#pragma once

#include "media/FolderEntry.h"

#include <QString>
#include <QStringList>

#include <optional>

struct stat;

// Reads folders straight from the file system, which keeps large scans cheap: only
// entries that may be kept are stat()ed.
class FolderReader
{
public:
    // Lists one level of folder. Hidden names (so also "." and "..") and links whose
    // target is missing are left out. Sub-folders (links to folders included) are always
    // kept; regular files (links to them included) only when their name matches one of
    // fileFilters, each of the form "*suffix" and matched ignoring case. An empty
    // fileFilters lists sub-folders only.
    static FolderListing read(const QString &folder, const QStringList &fileFilters);

    // The modification time of path (links followed) in milliseconds since the epoch,
    // when it is a folder or a regular file; nothing for anything else (a named pipe, a
    // socket, a device) and when it is missing or can't be examined.
    static std::optional<qint64> modifiedMs(const QString &path);

    // The modification time recorded in status, in milliseconds since the epoch.
    static qint64 toMs(const struct stat &status);

    // folder made absolute and cleaned of ".", ".." and doubled or trailing separators.
    static QString cleanAbsolute(const QString &folder);

    // Whether name ends as one of filters ("*suffix") says, ignoring case.
    static bool matchesNameFilter(const QString &name, const QStringList &filters);

    // The path of the entry called name inside the cleaned folder.
    static QString childPath(const QString &folder, const QString &name);
};
