#include "media/PathCache.h"

#include "media/EnteredFolders.h"
#include "media/FolderReader.h"

#include <QDateTime>

QStringList pathCache;
QString pathCacheRoot;
qint64 pathCacheLoadTime = 0;
QRecursiveMutex pathCacheMutex;

const QStringList imageNameFilters = {"*.png", "*.jpg", "*.bmp", "*.jpeg"};
const QStringList listNameFilters =
    imageNameFilters +
    QStringList{"*.pdf", "*.docx", "*.doc", "*.xlsx", "*.xls", "*.pptx", "*.ppt", "*.txt", "*.rtf"};
const QStringList excludedSystemFolders = {"/tmp",  "/usr",  "/lib", "/bin", "/etc",
                                           "/sys",  "/sbin", "/var", "/run", "/boot",
                                           "/proc", "/opt",  "/snap"};

namespace {

void scanFolder(QStringList &list, const QString &folder, EnteredFolders &entered)
{
    FolderListing listing = FolderReader::read(folder, imageNameFilters);
    if (!entered.enter(listing))
        return;
    sortNewestFirst(listing.files);
    for (const FolderEntry &file : qAsConst(listing.files))
        list.append(FolderReader::childPath(folder, file.name));
    sortNewestFirst(listing.folders);
    for (const FolderEntry &sub : qAsConst(listing.folders)) {
        const QString path = FolderReader::childPath(folder, sub.name);
        if (isScannableSubFolder(path, folder))
            scanFolder(list, path, entered);
    }
}

void appendItems(QVector<PathItem> &items, PathItemType type, const QString &folder,
                 const QVector<FolderEntry> &entries)
{
    for (const FolderEntry &entry : entries)
        items.append({type, entry.modifiedMs, FolderReader::childPath(folder, entry.name)});
}

} // namespace

void loadPathCache(QStringList &list, const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('.')))
        return;
    EnteredFolders entered;
    scanFolder(list, FolderReader::cleanAbsolute(folder), entered);
}

bool isScannableSubFolder(const QString &sub, const QString &parent)
{
    if (sub == parent || sub.endsWith(QLatin1Char('.')) || !sub.startsWith(parent))
        return false;
    for (const QString &excluded : excludedSystemFolders) {
        if (sub.startsWith(excluded))
            return false;
    }
    return true;
}

QVector<PathItem> listFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QString base = FolderReader::cleanAbsolute(folder);
    FolderListing listing = FolderReader::read(base, listNameFilters);
    sortNewestFirst(listing.folders);
    sortNewestFirst(listing.files);
    QVector<PathItem> items;
    items.reserve(listing.folders.size() + listing.files.size());
    appendItems(items, Folder, base, listing.folders);
    appendItems(items, File, base, listing.files);
    return items;
}

qint64 fileModifiedMs(const QString &path)
{
    return FolderReader::modifiedMs(path);
}

void rebuildPathCache(const QString &root)
{
    pathCacheRoot = root;
    pathCacheLoadTime = QDateTime::currentMSecsSinceEpoch();
    pathCache.clear();
    loadPathCache(pathCache, pathCacheRoot);
}
