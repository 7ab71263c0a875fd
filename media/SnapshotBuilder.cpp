/*
 * Fills a PictureSnapshot owned by the builder until finish hands it over as a shared const
 * pointer. Paths go into one buffer, each ending in a NUL and referred to by its offset. Picture
 * names go into another buffer, each marked by the offset where it ends.
 */
#include "media/SnapshotBuilder.h"

#include <limits>

namespace {

constexpr std::size_t maxBufferSize = std::numeric_limits<quint32>::max();

} // namespace

SnapshotBuilder::SnapshotBuilder(const QString &root, const QStringList &pictureNames,
                                 qint64 startedMs)
{
    snapshot->builtRoot = root;
    snapshot->builtPictureNames = pictureNames;
    snapshot->started = startedMs;
}

void SnapshotBuilder::addFolder(const QByteArray &path, const FolderListing &listing)
{
    const quint32 offset = addPath(path);
    snapshot->watchedPaths.push_back({offset, Kind::Folder, listing.identity, listing.modifiedMs});
    snapshot->folders.push_back({quint32(snapshot->size()), offset, quint32(path.size())});
}

void SnapshotBuilder::addPicture(const char *name, int length)
{
    std::string &names = snapshot->names;
    if (snapshot->folders.empty() || names.size() + std::size_t(length) > maxBufferSize)
        return;
    names.append(name, std::size_t(length));
    // nameStarts records the offset just past each name.
    snapshot->nameStarts.push_back(quint32(names.size()));
}

void SnapshotBuilder::addWatched(Kind kind, const QByteArray &path, const FolderIdentity &identity)
{
    snapshot->watchedPaths.push_back({addPath(path), kind, identity, 0});
}

// Must be called last and only once: releasing the snapshot leaves the builder holding nothing.
std::shared_ptr<const PictureSnapshot> SnapshotBuilder::finish(bool complete)
{
    snapshot->complete = complete;
    snapshot->paths.shrink_to_fit();
    snapshot->watchedPaths.shrink_to_fit();
    snapshot->folders.shrink_to_fit();
    snapshot->names.shrink_to_fit();
    snapshot->nameStarts.shrink_to_fit();
    // The lookup is built last, over the final contents.
    snapshot->buildLookup();
    return std::shared_ptr<const PictureSnapshot>(snapshot.release());
}

quint32 SnapshotBuilder::addPath(const QByteArray &path)
{
    std::string &paths = snapshot->paths;
    const auto offset = quint32(paths.size());
    paths.append(path.constData(), std::size_t(path.size()));
    paths.push_back('\0');
    return offset;
}
