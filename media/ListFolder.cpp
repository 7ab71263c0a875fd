/*
 * Lists one folder through FolderReader and turns the listing into PathItems. The path is made
 * absolute and cleaned first, so every child path is built on it. Both groups are sorted against
 * the listing's name buffer before being copied out, folders then files.
 */
#include "media/ListFolder.h"

#include "media/FolderReader.h"
#include "media/NameFilter.h"
#include "media/NamePatterns.h"

namespace {

void appendItems(QVector<PathItem> &items, PathItemType type, const QString &folder,
                 const FolderListing &listing, const std::vector<FolderEntry> &entries)
{
    for (const FolderEntry &entry : entries)
        items.append(
            {type, entry.modifiedMs, FolderReader::childPath(folder, listing.name(entry))});
}

} // namespace

QVector<PathItem> listFolder(const QString &folder, bool modern)
{
    if (folder.isEmpty())
        return {};
    // Both filters are built once per process, thread-safely, one for each pattern set.
    static const NameFilter classic(listNameFilters(false));
    static const NameFilter all(listNameFilters(true));
    const QString base = FolderReader::cleanAbsolute(folder);
    FolderListing listing;
    FolderReader::read(base.toUtf8(), modern ? all : classic, listing);
    sortNewestFirst(listing.folders, listing.names);
    sortNewestFirst(listing.files, listing.names);
    QVector<PathItem> items;
    items.reserve(int(listing.folders.size() + listing.files.size()));
    appendItems(items, Folder, base, listing, listing.folders);
    appendItems(items, File, base, listing, listing.files);
    return items;
}
