#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class PictureSnapshot;

// The modification time every fixture entry gets unless it names another one:
// 2020-09-13 12:26:40 UTC, in seconds since the epoch.
constexpr qint64 fixtureBaseSeconds = 1600000000;

// Sets the modification time of path (links followed) in milliseconds since the epoch.
bool setModifiedMs(const QString &path, qint64 ms);

// Builds a tree under root from lines such as
//   "F/s/"           a folder
//   "F/a.png"        an empty file
//   "F/l -> ../O"    a symbolic link to the given target
// Parent folders are made as needed. A line may end in "@N" to date its entry
// fixtureBaseSeconds + N; every other file and folder made, root included, is dated
// fixtureBaseSeconds. Times are set after everything exists, so creating entries
// doesn't disturb them. Links themselves aren't dated unless they carry "@N", which
// dates their target.
bool makeTree(const QString &root, const QStringList &lines);

// The paths of the snapshot's pictures, in order.
QStringList picturePaths(const PictureSnapshot &snapshot);
// The pictures under folder as a walk for the classic picture names finds them.
QStringList walkedPaths(const QString &folder);

// Prefixes each of the relative paths with folder and a separator.
QStringList underFolder(const QString &folder, const QStringList &relativePaths);

// A picture of the given size: its left half red, its right half blue, with a gradient
// running down so that it isn't uniform.
QImage halvesPicture(const QSize &size);

// Writes halvesPicture() in format ("png", "jpg", ...).
bool writePicture(const QString &path, const QSize &size, const char *format);
