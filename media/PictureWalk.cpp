/*
 * Turns a folder tree into a PictureSnapshot. PictureWalk takes folders and their listings from
 * FolderReadAhead, which reads ahead with the given helpers. visit() records unreadable and
 * repeated folders as watched paths. For a new folder it adds the folder, its pictures and its
 * links, then pushes its scannable sub-folders to the front, so the walk stays depth first.
 * walkPictures() builds the NameFilter, runs the walk and finishes the builder, marking the result
 * incomplete when the stop flag ended it.
 */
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
                SnapshotBuilder &builder, FolderReadAhead::Helpers helpers)
        : stop(stop), builder(builder), folders(read, pictures, stop, helpers)
    {
    }

    // False when the walk was stopped.
    bool walk(const QByteArray &start)
    {
        // The start folder goes through the same vector and pushFront() as every list of
        // sub-folders.
        subFolders.push_back(start);
        folders.pushFront(subFolders);
        while (!folders.empty()) {
            // Tested once per folder; a stop leaves the builder's partial content to be finished
            // as incomplete.
            if (stop)
                return false;
            const FolderReadAhead::Taken next = folders.take();
            visit(next.folder, *next.listing);
        }
        return true;
    }

private:
    void visit(const QByteArray &folder, const FolderListing &listing);
    void addPictures(const FolderListing &listing);
    void addLinks(const QByteArray &folder, const FolderListing &listing);
    void addSubFolders(const QByteArray &folder, const FolderListing &listing);

    const std::atomic<bool> &stop;
    SnapshotBuilder &builder;
    FolderReadAhead folders;
    EnteredFolders entered;
    // Reused for each folder's sub-folders on their way to folders.
    std::vector<QByteArray> subFolders;
};

void PictureWalk::visit(const QByteArray &folder, const FolderListing &listing)
{
    // An unopened folder is still recorded as a watched path, so the change test looks at it
    // again.
    if (!listing.opened) {
        builder.addWatched(Kind::Unreadable, folder);
        return;
    }
    // Repeated keeps the identity, so a later test can tell what the path led to.
    if (!entered.enter(listing)) {
        builder.addWatched(Kind::Repeated, folder, listing.identity);
        return;
    }
    // The folder must be added before its pictures, because the builder files the pictures that
    // follow under the last folder added.
    builder.addFolder(folder, listing);
    addPictures(listing);
    addLinks(folder, listing);
    addSubFolders(folder, listing);
}

void PictureWalk::addPictures(const FolderListing &listing)
{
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

void PictureWalk::addSubFolders(const QByteArray &folder, const FolderListing &listing)
{
    for (const FolderEntry &sub : listing.folders) {
        QByteArray path =
            FolderReader::childPath(folder, listing.nameData(sub.nameOffset), sub.nameLength);
        if (isScannableSubFolder(path, folder))
            subFolders.push_back(std::move(path));
    }
    // Pushed to the front, so these sub-folders are walked before the parent's remaining siblings,
    // which keeps the order depth first.
    folders.pushFront(subFolders);
}

} // namespace

std::shared_ptr<const PictureSnapshot>
walkPictures(const QString &root, const QStringList &pictureNames, const FolderRead &read,
             const std::atomic<bool> &stop, FolderReadAhead::Helpers helpers)
{
    SnapshotBuilder builder(root, pictureNames, QDateTime::currentMSecsSinceEpoch());
    // An empty root, or one ending in '.', yields an empty but complete snapshot for that root.
    if (root.isEmpty() || root.endsWith(QLatin1Char('.')))
        return builder.finish(true);
    const NameFilter pictures(pictureNames);
    PictureWalk walk(read, pictures, stop, builder, helpers);
    // walk() returns false when stopped, which marks the snapshot incomplete.
    return builder.finish(walk.walk(FolderReader::cleanAbsolute(root).toUtf8()));
}

bool isScannableSubFolder(const QByteArray &sub, const QByteArray &parent)
{
    // Prefixes are compared on bytes, so "/optical" matches "/opt" and is skipped too.
    if (sub == parent || sub.endsWith('.') || !sub.startsWith(parent))
        return false;
    for (const char *excluded : excludedSystemFolders) {
        if (sub.startsWith(excluded))
            return false;
    }
    return true;
}
