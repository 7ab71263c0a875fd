#include "media/PictureWalk.h"

#include "media/EnteredFolders.h"
#include "media/FolderReadAhead.h"
#include "media/NameFilter.h"
#include "media/SnapshotBuilder.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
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
        : stop(stop), builder(builder), readAhead(read, pictures, stop, helperCount())
    {
    }

    // False when the walk was stopped.
    bool walk(const QByteArray &start)
    {
        scan(start);
        return !stopped;
    }

private:
    // The helpers that read folders ahead of the walk: the other cores, a few at most.
    static int helperCount() { return std::clamp(QThread::idealThreadCount() - 1, 0, 3); }

    void scan(const QByteArray &folder);
    void addPictures(FolderListing &listing);
    void addLinks(const QByteArray &folder, const FolderListing &listing);
    std::vector<QByteArray> subFolders(const QByteArray &folder, FolderListing &listing) const;

    const std::atomic<bool> &stop;
    SnapshotBuilder &builder;
    FolderReadAhead readAhead;
    EnteredFolders entered;
    bool stopped = false;
};

void PictureWalk::scan(const QByteArray &folder)
{
    if (stop) {
        stopped = true;
        return;
    }
    const std::unique_ptr<FolderListing> listing = readAhead.take(folder);
    if (!listing->opened) {
        builder.addWatched(Kind::Unreadable, folder);
        return;
    }
    if (!entered.enter(*listing)) {
        builder.addWatched(Kind::Repeated, folder, listing->identity);
        return;
    }
    builder.addFolder(folder, *listing);
    addPictures(*listing);
    addLinks(folder, *listing);
    const std::vector<QByteArray> next = subFolders(folder, *listing);
    if (!stop)
        readAhead.expect(next);
    for (const QByteArray &sub : next)
        scan(sub);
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

std::vector<QByteArray> PictureWalk::subFolders(const QByteArray &folder,
                                                FolderListing &listing) const
{
    sortNewestFirst(listing.folders, listing.names);
    std::vector<QByteArray> paths;
    for (const FolderEntry &sub : listing.folders) {
        QByteArray path =
            FolderReader::childPath(folder, listing.nameData(sub.nameOffset), sub.nameLength);
        if (isScannableSubFolder(path, folder))
            paths.push_back(std::move(path));
    }
    return paths;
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
