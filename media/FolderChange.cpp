#include "media/FolderChange.h"

#include "app/Settings.h"
#include "media/EnteredFolders.h"
#include "media/FolderReader.h"
#include "media/PathCache.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

bool foundChange(const QString &folder)
{
    qDebug().noquote().nospace() << "checkFolderChange: found path change " << folder;
    return true;
}

// A folder the last build did not walk through counts as changed whatever its time:
// it may be a drive mounted again, or a folder put back, with its old times.
bool changedSinceLoad(const QString &folder, qint64 modifiedMs, EnteredFolders &entered)
{
    if (pathCacheScansStopped())
        return false;
    if (quint64(modifiedMs) > quint64(pathCacheLoadTime))
        return foundChange(folder);
    FolderListing listing = FolderReader::read(folder, {});
    if (!entered.enter(listing))
        return false;
    if (!pathCacheFolders.contains(listing.identity))
        return foundChange(folder);
    sortByNameIgnoringCase(listing.folders);
    for (const FolderEntry &sub : qAsConst(listing.folders)) {
        const QString path = FolderReader::childPath(folder, sub.name);
        if (isScannableSubFolder(path, folder) && changedSinceLoad(path, sub.modifiedMs, entered))
            return true;
    }
    return false;
}

} // namespace

bool checkFolderChange(const QString &folder)
{
    if (folder != pathCacheRoot)
        return true;
    if (!QFileInfo(folder).isDir())
        return !pathCache.isEmpty() || !pathCacheFolders.isEmpty();
    const QString start = FolderReader::cleanAbsolute(folder);
    EnteredFolders entered;
    return changedSinceLoad(start, fileModifiedMs(start), entered);
}

void getPathCache(QStringList &out)
{
    QMutexLocker lock(&pathCacheMutex);
    const QString folder = searchFolder();
    if (checkFolderChange(folder)) {
        qDebug() << "checkFolderChange: need reload path";
        qDebug().noquote().nospace() << "loadPathCache start: " << folder;
        rebuildPathCache(folder);
        qDebug().nospace() << "loadPathCache done: " << pathCache.size();
    }
    out.append(pathCache);
}
