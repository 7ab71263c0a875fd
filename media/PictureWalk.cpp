#include "media/PictureWalk.h"

#include "media/EnteredFolders.h"
#include "media/NameFilter.h"
#include "media/SnapshotBuilder.h"

#include <QDateTime>

#include <vector>

namespace {

const char *const excludedSystemFolders[] = {"/tmp",  "/usr",  "/lib", "/bin", "/etc",
                                             "/sys",  "/sbin", "/var", "/run", "/boot",
                                             "/proc", "/opt",  "/snap"};

using Kind = PictureSnapshot::Watched::Kind;

class PictureWalk
{
public:
    PictureWalk(const FolderRead &read, const NameFilter &pictures, const std::atomic<bool> &stop,
                SnapshotBuilder &builder)
        : read(read), pictures(pictures), stop(stop), builder(builder)
    {
    }

    // False when the walk was stopped.
    bool walk(const QByteArray &start)
    {
        scan(start, 0);
        return !stopped;
    }

private:
    void scan(const QByteArray &folder, std::size_t depth);
    void addPictures(FolderListing &listing);
    void addLinks(const QByteArray &folder, const FolderListing &listing);
    // One listing per depth, reused for every folder at that depth.
    FolderListing &listingAt(std::size_t depth);

    const FolderRead &read;
    const NameFilter &pictures;
    const std::atomic<bool> &stop;
    SnapshotBuilder &builder;
    EnteredFolders entered;
    std::vector<std::unique_ptr<FolderListing>> listings;
    bool stopped = false;
};

void PictureWalk::scan(const QByteArray &folder, std::size_t depth)
{
    if (stop) {
        stopped = true;
        return;
    }
    FolderListing &listing = listingAt(depth);
    read(folder, pictures, listing);
    if (!listing.opened) {
        builder.addWatched(Kind::Unreadable, folder);
        return;
    }
    if (!entered.enter(listing)) {
        builder.addWatched(Kind::Repeated, folder, listing.identity);
        return;
    }
    builder.addFolder(folder, listing);
    addPictures(listing);
    addLinks(folder, listing);
    sortNewestFirst(listing.folders, listing.names);
    for (const FolderEntry &sub : listing.folders) {
        const QByteArray path =
            FolderReader::childPath(folder, listing.nameData(sub.nameOffset), sub.nameLength);
        if (isScannableSubFolder(path, folder))
            scan(path, depth + 1);
    }
}

void PictureWalk::addPictures(FolderListing &listing)
{
    sortNewestFirst(listing.files, listing.names);
    for (const FolderEntry &file : listing.files)
        builder.addPicture(listing.nameData(file.nameOffset), file.nameLength);
}

void PictureWalk::addLinks(const QByteArray &folder, const FolderListing &listing)
{
    for (const FolderLink &link : listing.links) {
        builder.addWatched(
            link.picture ? Kind::PictureLink : Kind::Link,
            FolderReader::childPath(folder, listing.nameData(link.nameOffset), link.nameLength));
    }
}

FolderListing &PictureWalk::listingAt(std::size_t depth)
{
    if (listings.size() <= depth)
        listings.push_back(std::make_unique<FolderListing>());
    return *listings[depth];
}

} // namespace

std::shared_ptr<const PictureSnapshot> walkPictures(const QString &root,
                                                    const QStringList &pictureNames,
                                                    const FolderRead &read,
                                                    const std::atomic<bool> &stop)
{
    SnapshotBuilder builder(root, pictureNames, QDateTime::currentMSecsSinceEpoch());
    if (root.isEmpty() || root.endsWith(QLatin1Char('.')))
        return builder.finish(true);
    const NameFilter pictures(pictureNames);
    PictureWalk walk(read, pictures, stop, builder);
    return builder.finish(walk.walk(FolderReader::cleanAbsolute(root).toUtf8()));
}

bool isScannableSubFolder(const QByteArray &sub, const QByteArray &parent)
{
    if (sub == parent || sub.endsWith('.') || !sub.startsWith(parent))
        return false;
    for (const char *excluded : excludedSystemFolders) {
        if (sub.startsWith(excluded))
            return false;
    }
    return true;
}
