/*
 * File-tree and picture fixtures for media tests. makeTree reads each line as a path with an
 * optional trailing "@N" date and an optional " -> target" link, then creates the entry. It
 * collects modification times in a map keyed by path, with dateParents adding each parent up to
 * root. The times are applied only once all entries exist, because creating an entry changes its
 * folder's time. The other helpers list snapshot paths, walk a folder for pictures and draw a
 * two-colored image.
 */
#include "tests/common/MediaFixtures.h"

#include "media/NamePatterns.h"
#include "media/PictureWalk.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Dates root and every folder between root and path that has no date yet.
void dateParents(QMap<QString, qint64> &times, const QString &root, const QString &path)
{
    // Walks up from the entry's folder, stopping at root or once the path no longer starts with
    // it; a time already in the map is never replaced here.
    for (QString folder = QFileInfo(path).path(); folder.startsWith(root);
         folder = QFileInfo(folder).path()) {
        if (!times.contains(folder))
            times.insert(folder, fixtureBaseSeconds);
        if (folder == root)
            break;
    }
}

// The parent is made first. A link target takes precedence over the folder mark, and a plain file
// is created empty.
bool makeEntry(const QString &path, const QString &linkTarget, bool isFolder)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    if (!linkTarget.isEmpty())
        return QFile::link(linkTarget, path);
    return isFolder ? QDir().mkpath(path) : writeFile(path, QByteArray());
}

} // namespace

bool setModifiedMs(const QString &path, qint64 ms)
{
    // Seconds are floored so the nanoseconds stay within 0 to 999999999: -1500 ms gives -2 s and
    // 500000000 ns.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
    const timespec time{time_t(seconds), long(ms - seconds * 1000) * 1000000};
    const timespec times[2] = {time, time};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool makeTree(const QString &root, const QStringList &lines)
{
    QMap<QString, qint64> times;
    for (const QString &line : lines) {
        QString entry = line;
        // Only text after the last "@" is a date, so "F/a.png@60" is dated fixtureBaseSeconds +
        // 60.
        const int at = entry.lastIndexOf(QLatin1Char('@'));
        const bool dated = at >= 0;
        const qint64 seconds = fixtureBaseSeconds + (dated ? entry.mid(at + 1).toLongLong() : 0);
        if (dated)
            entry.truncate(at);
        const QStringList link = entry.split(QStringLiteral(" -> "));
        const bool isFolder = link.first().endsWith(QLatin1Char('/'));
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + link.first());
        if (!makeEntry(path, link.value(1), isFolder))
            return false;
        dateParents(times, root, path);
        // A link line without "@N" gets no map entry; with one, its path is dated, and utimensat
        // following the link dates the target.
        if (link.size() == 1 || dated)
            times.insert(path, seconds);
    }
    times.insert(root, times.value(root, fixtureBaseSeconds));
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        if (!setModifiedMs(it.key(), it.value() * 1000))
            return false;
    }
    return true;
}

QStringList picturePaths(const PictureSnapshot &snapshot)
{
    QStringList paths;
    for (int i = 0; i < snapshot.size(); ++i)
        paths.append(snapshot.path(i));
    return paths;
}

QStringList walkedPaths(const QString &folder)
{
    const std::atomic<bool> running{false};
    return picturePaths(*walkPictures(folder, pictureNameFilters(false), FolderReader::read, running));
}

QStringList underFolder(const QString &folder, const QStringList &relativePaths)
{
    QStringList paths;
    for (const QString &relative : relativePaths)
        paths.append(folder + QLatin1Char('/') + relative);
    return paths;
}

QImage halvesPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // The shade runs from 0 on the top row to 255 on the bottom one; qMax keeps a one-row
        // image from dividing by zero.
        const int shade = 255 * y / qMax(1, size.height() - 1);
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = x < size.width() / 2 ? qRgb(255, shade / 4, 0) : qRgb(0, shade / 4, 255);
    }
    return image;
}

bool writePicture(const QString &path, const QSize &size, const char *format)
{
    return halvesPicture(size).save(path, format);
}
