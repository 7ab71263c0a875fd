#pragma once

#include "media/EnteredFolders.h"
#include "media/FolderReader.h"
#include "media/PathItem.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The process-wide list of every picture under the search folder, newest first folder
// by folder, built by one depth-first walk. pathCacheMutex guards pathCache,
// pathCacheRoot (the folder the list was built for; empty when a build was stopped),
// pathCacheLoadTime (when the build started, in milliseconds since the epoch) and
// pathCacheFolders (the folders the build walked through).
extern QStringList pathCache;
extern QString pathCacheRoot;
extern qint64 pathCacheLoadTime;
extern EnteredFolders pathCacheFolders;
extern QRecursiveMutex pathCacheMutex;

// How a walk reads one folder; FolderReader::read() but in tests.
using FolderRead = std::function<FolderListing(const QString &folder, const QStringList &filters)>;

// File names the walk collects, and those a folder listing shows, matched ignoring
// case; with modern, HEIC, HEIF, AVIF and WebP pictures too. The walk, the listings and
// the pictures made ahead follow the switch of the settings (modernPictures()).
QStringList pictureNameFilters(bool modern);
QStringList listNameFilters(bool modern);

// Whether the name of the file at path is a picture's, as the switch stands.
bool isPictureName(const QString &path);

// Folders the walk never descends into: any path that starts with one of these
// strings, so "/optical" and "/variety" are left out too.
extern const QStringList excludedSystemFolders;

// Appends the absolute paths of the pictures under folder to list: each folder's own
// pictures newest first (equal times by name), then its sub-folders, newest first, each
// walked the same way. Hidden entries, broken links, folders whose name ends with "."
// and system folders are skipped; links are followed, but no folder is entered twice.
void loadPathCache(QStringList &list, const QString &folder);

// Whether the walk descends from parent into its sub-folder sub (both cleaned paths).
bool isScannableSubFolder(const QString &sub, const QString &parent);

// One level of folder: its sub-folders, then its files matching listNameFilters(), each
// group newest first with equal times by name. Hidden entries and broken links are left
// out; a missing folder or a file gives an empty list.
QVector<PathItem> listFolder(const QString &folder);

// Modification time of path in milliseconds since the epoch (UTC); 0 for a missing or
// unreadable path, and for anything but a folder or a regular file.
qint64 fileModifiedMs(const QString &path);

// Rebuilds the cache for root and records when the build started. Call with
// pathCacheMutex held.
void rebuildPathCache(const QString &root, const FolderRead &read = FolderReader::read);

// Makes every walk, running or to come, stop at the next folder it would read, for
// good: the program is quitting. Safe from any thread.
void stopPathCacheScans();
bool pathCacheScansStopped();
