#pragma once

#include "media/PictureSnapshot.h"

#include <QByteArray>

#include <memory>

// Puts a PictureSnapshot together as a walk goes: the folders and links it passes, and
// each walked folder's pictures right after the folder.
class SnapshotBuilder
{
public:
    using Kind = PictureSnapshot::Watched::Kind;

    SnapshotBuilder(const QString &root, const QStringList &pictureNames, qint64 startedMs);

    // A folder the walk entered, as listed; the pictures added next are its own.
    void addFolder(const QByteArray &path, const FolderListing &listing);
    // name is UTF-8. A picture before any folder, or whose name would not fit the name
    // buffer's 4 GiB, is left out.
    void addPicture(const char *name, int length);
    // Any other path the walk went through (kind is not Folder).
    void addWatched(Kind kind, const QByteArray &path, const FolderIdentity &identity = {});

    // The snapshot, with its lookup built; incomplete when the walk was stopped.
    std::shared_ptr<const PictureSnapshot> finish(bool complete);

private:
    quint32 addPath(const QByteArray &path);

    std::unique_ptr<PictureSnapshot> snapshot = std::make_unique<PictureSnapshot>();
};
