/*
 * Decides whether a finished picture walk has gone stale without listing any folder again. For
 * each path the snapshot watched, changed() stats or opens it and compares the result with what
 * the walk recorded for that kind of path. The first difference is logged and ends the check.
 */
#include "media/FolderChange.h"

#include "media/FolderReader.h"
#include "media/NameFilter.h"
#include "media/PictureSnapshot.h"

#include <QDebug>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Watched = PictureSnapshot::Watched;

FolderIdentity identityOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

bool isSameFolder(const Watched &watched, const struct stat &status)
{
    return S_ISDIR(status.st_mode) && identityOf(status) == watched.identity;
}

bool opensAsFolder(const char *path)
{
    // The open fails unless the path is a directory that can be opened, which is the test an
    // unreadable folder must pass.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool isPictureFile(const char *path, const struct stat &status, const NameFilter &pictures)
{
    // Only the part after the last slash is matched against the picture names.
    const char *name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    return S_ISREG(status.st_mode) && pictures.matches(name, int(std::strlen(name)));
}

bool changed(const Watched &watched, const char *path, qint64 walkStartMs,
             const NameFilter &pictures)
{
    if (watched.kind == Watched::Unreadable)
        return opensAsFolder(path);
    struct stat status;
    // A vanished folder is a change, but a link whose target cannot be reached still leads to no
    // folder or picture, so it is not.
    if (::stat(path, &status) != 0)
        return watched.kind == Watched::Folder || watched.kind == Watched::Repeated;
    const qint64 modifiedMs = FolderReader::toMs(status);
    switch (watched.kind) {
    case Watched::Folder:
        // A folder with the same time can still change when that time lies after the walk started,
        // since an edit made just after its listing may keep it.
        return !isSameFolder(watched, status) || modifiedMs != watched.modifiedMs ||
               quint64(modifiedMs) > quint64(walkStartMs);
    case Watched::Repeated:
        // Only identity is checked here, not the modification time.
        return !isSameFolder(watched, status);
    case Watched::Link:
        return S_ISDIR(status.st_mode) || isPictureFile(path, status, pictures);
    case Watched::PictureLink:
        return S_ISDIR(status.st_mode);
    case Watched::Unreadable:
        break;
    }
    return false;
}

} // namespace

bool checkFolderChange(const PictureSnapshot &snapshot)
{
    // Built once for the whole check rather than once per path.
    const NameFilter pictures(snapshot.pictureNames());
    for (const Watched &watched : snapshot.watched()) {
        const char *path = snapshot.pathOf(watched);
        if (changed(watched, path, snapshot.startedMs(), pictures)) {
            qDebug().noquote().nospace()
                << "checkFolderChange: found path change " << QString::fromUtf8(path);
            return true;
        }
    }
    return false;
}
