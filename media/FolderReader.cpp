#include "media/FolderReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sorts one directory entry into the listing. The entry's own type, when the file
// system reports it, spares a stat() for regular files whose name doesn't match.
void addEntry(FolderListing &listing, int folderFd, const dirent &entry,
              const QStringList &fileFilters)
{
    if (entry.d_name[0] == '.')
        return;
    const unsigned char type = entry.d_type;
    if (type != DT_DIR && type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
        return;
    if (type == DT_REG && fileFilters.isEmpty())
        return;
    const QString name = QFile::decodeName(entry.d_name);
    if (type == DT_REG && !FolderReader::matchesNameFilter(name, fileFilters))
        return;
    struct stat target;
    if (::fstatat(folderFd, entry.d_name, &target, 0) != 0)
        return;
    if (S_ISDIR(target.st_mode))
        listing.folders.append({name, FolderReader::toMs(target)});
    else if (S_ISREG(target.st_mode) && FolderReader::matchesNameFilter(name, fileFilters))
        listing.files.append({name, FolderReader::toMs(target)});
}

} // namespace

FolderListing FolderReader::read(const QString &folder, const QStringList &fileFilters)
{
    FolderListing listing;
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return listing;
    struct stat self;
    DIR *dir = ::fstat(fd, &self) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        return listing;
    }
    listing.opened = true;
    listing.identity = {quint64(self.st_dev), quint64(self.st_ino)};
    while (const dirent *entry = ::readdir(dir))
        addEntry(listing, fd, *entry, fileFilters);
    ::closedir(dir);
    return listing;
}

std::optional<qint64> FolderReader::modifiedMs(const QString &path)
{
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
        return std::nullopt;
    return toMs(status);
}

bool FolderReader::matchesNameFilter(const QString &name, const QStringList &filters)
{
    for (const QString &filter : filters) {
        if (name.endsWith(QStringView(filter).mid(1), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

qint64 FolderReader::toMs(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

QString FolderReader::cleanAbsolute(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString FolderReader::childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
