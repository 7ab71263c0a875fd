#include "media/FolderReader.h"

#include "media/NameFilter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends the entry's name to the listing's buffer and tells whether it matches the
// file patterns. File names are taken as UTF-8, as Qt takes them: a name that is not
// valid UTF-8 is kept as the text Qt decodes it to, so paths compare as they always
// have; an ASCII name, the common case, is copied as it is.
class EntryName
{
public:
    EntryName(const char *name, const NameFilter &files)
        : raw(name), rawLength(int(std::strlen(name))), files(files),
          ascii(NameFilter::isAscii(raw, rawLength))
    {
    }

    bool matches()
    {
        if (ascii)
            return files.matchesAscii(raw, rawLength);
        return files.matches(decoded());
    }

    FolderEntry appendTo(std::string &names, qint64 modifiedMs)
    {
        const int offset = int(names.size());
        if (ascii) {
            names.append(raw, rawLength);
        } else {
            const QByteArray utf8 = decoded().toUtf8();
            names.append(utf8.constData(), utf8.size());
        }
        return {offset, int(names.size()) - offset, modifiedMs};
    }

private:
    const QString &decoded()
    {
        if (text.isNull())
            text = QFile::decodeName(QByteArray::fromRawData(raw, rawLength));
        return text;
    }

    const char *raw;
    int rawLength;
    const NameFilter &files;
    bool ascii;
    QString text;
};

// The entry's type as the file system reports it in the listing; examined when it
// does not, which most file systems spare.
unsigned char entryType(const dirent &entry, int folderFd, struct stat &status, bool &examined)
{
    examined = false;
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    if (::fstatat(folderFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    examined = !S_ISLNK(status.st_mode);
    if (S_ISLNK(status.st_mode))
        return DT_LNK;
    return S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Regular files whose name doesn't match are left without examining them.
void addEntry(FolderListing &listing, int folderFd, const dirent &entry, const NameFilter &files)
{
    if (entry.d_name[0] == '.')
        return;
    struct stat target;
    bool examined;
    const unsigned char type = entryType(entry, folderFd, target, examined);
    if (type != DT_DIR && type != DT_REG && type != DT_LNK)
        return;
    EntryName name(entry.d_name, files);
    if (type == DT_REG && !name.matches())
        return;
    const bool found = examined || ::fstatat(folderFd, entry.d_name, &target, 0) == 0;
    if (found && S_ISDIR(target.st_mode)) {
        listing.folders.push_back(name.appendTo(listing.names, FolderReader::toMs(target)));
        return;
    }
    const bool picture = found && S_ISREG(target.st_mode) && name.matches();
    if (!picture && type != DT_LNK)
        return;
    const FolderEntry added = name.appendTo(listing.names, found ? FolderReader::toMs(target) : 0);
    if (picture)
        listing.files.push_back(added);
    if (type == DT_LNK)
        listing.links.push_back({added.nameOffset, added.nameLength, picture});
}

} // namespace

void FolderReader::read(const QByteArray &folder, const NameFilter &files, FolderListing &listing)
{
    listing.clear();
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat self;
    DIR *dir = ::fstat(fd, &self) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        return;
    }
    listing.opened = true;
    listing.identity = {quint64(self.st_dev), quint64(self.st_ino)};
    listing.modifiedMs = toMs(self);
    while (const dirent *entry = ::readdir(dir))
        addEntry(listing, fd, *entry, files);
    ::closedir(dir);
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

QByteArray FolderReader::childPath(const QByteArray &folder, const char *name, int length)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + length);
    path.append(folder);
    if (!folder.endsWith('/'))
        path.append('/');
    return path.append(name, length);
}

qint64 fileModifiedMs(const QString &path)
{
    return FolderReader::modifiedMs(path).value_or(0);
}
