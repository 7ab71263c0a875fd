/*
 * Keeps the process-wide picture path cache and produces one-level folder listings. A build resets
 * the globals, then walk() hands the cleaned root and the picture patterns to scanFolder(), which
 * recurses depth first. Each folder's files are appended newest first before its sub-folders, also
 * newest first, are descended into. EnteredFolders stops any folder from being entered twice, and
 * the atomic stop flag ends the recursion at the next folder read. listFolder() reads a single
 * level with the wider listing patterns.
 */
#include "media/PathCache.h"

#include "app/Settings.h"

#include <QDateTime>

#include <atomic>

QStringList pathCache;
QString pathCacheRoot;
qint64 pathCacheLoadTime = 0;
EnteredFolders pathCacheFolders;
QRecursiveMutex pathCacheMutex;

const QStringList excludedSystemFolders = {"/tmp",  "/usr",  "/lib", "/bin", "/etc",
                                           "/sys",  "/sbin", "/var", "/run", "/boot",
                                           "/proc", "/opt",  "/snap"};

namespace {

// Set only by stopPathCacheScans() and never cleared. It is atomic because the quitting thread
// sets it while a walk on another thread reads it.
std::atomic<bool> scansStopped{false};

void scanFolder(QStringList &list, const QString &folder, const QStringList &filters,
                EnteredFolders &entered, const FolderRead &read)
{
    // Checked before each read, so a stop takes effect within one folder; paths already appended
    // stay in list.
    if (pathCacheScansStopped())
        return;
    FolderListing listing = read(folder, filters);
    // enter() refuses a listing whose folder was entered before, for example when a link leads
    // back to an ancestor. Without this the recursion would never end.
    if (!entered.enter(listing))
        return;
    sortNewestFirst(listing.files);
    for (const FolderEntry &file : qAsConst(listing.files))
        list.append(FolderReader::childPath(folder, file.name));
    sortNewestFirst(listing.folders);
    for (const FolderEntry &sub : qAsConst(listing.folders)) {
        const QString path = FolderReader::childPath(folder, sub.name);
        // Example: from /home/a, the sub-folder /home/a/b is walked. A path equal to the parent,
        // one ending in '.', or one under an excluded system folder is not.
        if (isScannableSubFolder(path, folder))
            scanFolder(list, path, filters, entered, read);
    }
}

void walk(QStringList &list, const QString &folder, EnteredFolders &entered, const FolderRead &read)
{
    // An empty folder, or one ending in '.' such as "x/..", leaves list untouched.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('.')))
        return;
    scanFolder(list, FolderReader::cleanAbsolute(folder), pictureNameFilters(modernPictures()),
               entered, read);
}

void appendItems(QVector<PathItem> &items, PathItemType type, const QString &folder,
                 const QVector<FolderEntry> &entries)
{
    for (const FolderEntry &entry : entries)
        items.append({type, entry.modifiedMs, FolderReader::childPath(folder, entry.name)});
}

} // namespace

QStringList pictureNameFilters(bool modern)
{
    QStringList filters{"*.png", "*.jpg", "*.bmp", "*.jpeg"};
    if (modern)
        filters << "*.heic"
                << "*.heif"
                << "*.avif"
                << "*.webp";
    return filters;
}

QStringList listNameFilters(bool modern)
{
    return pictureNameFilters(modern) + QStringList{"*.pdf",  "*.docx", "*.doc", "*.xlsx", "*.xls",
                                                    "*.pptx", "*.ppt",  "*.txt", "*.rtf"};
}

void loadPathCache(QStringList &list, const QString &folder)
{
    EnteredFolders entered;
    walk(list, folder, entered, FolderReader::read);
}

bool isScannableSubFolder(const QString &sub, const QString &parent)
{
    // sub must lie below parent by a plain string prefix. Example: parent /home with sub /home/x
    // passes, while sub /var/x fails here.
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
    FolderListing listing = FolderReader::read(base, listNameFilters(modernPictures()));
    sortNewestFirst(listing.folders);
    sortNewestFirst(listing.files);
    QVector<PathItem> items;
    // Both counts are reserved up front, so the two appends never reallocate.
    items.reserve(listing.folders.size() + listing.files.size());
    appendItems(items, Folder, base, listing.folders);
    appendItems(items, File, base, listing.files);
    return items;
}

bool isPictureName(const QString &path)
{
    return FolderReader::matchesNameFilter(path, pictureNameFilters(modernPictures()));
}

qint64 fileModifiedMs(const QString &path)
{
    // A missing time becomes 0, which callers cannot tell apart from the epoch itself.
    return FolderReader::modifiedMs(path).value_or(0);
}

void rebuildPathCache(const QString &root, const FolderRead &read)
{
    // Root and time are set before the walk, so pathCacheLoadTime records when the build began.
    pathCacheRoot = root;
    pathCacheLoadTime = QDateTime::currentMSecsSinceEpoch();
    pathCache.clear();
    // A fresh EnteredFolders, so folders entered by the previous build do not block this one.
    pathCacheFolders = EnteredFolders();
    walk(pathCache, root, pathCacheFolders, read);
    // What a stopped walk found is not the folder's content.
    if (pathCacheScansStopped())
        pathCacheRoot.clear();
}

void stopPathCacheScans()
{
    scansStopped = true;
}

bool pathCacheScansStopped()
{
    return scansStopped;
}
