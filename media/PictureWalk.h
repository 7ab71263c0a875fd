#pragma once

#include "media/FolderReadAhead.h"
#include "media/FolderReader.h"
#include "media/PictureSnapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Walks root for the pictures whose names match pictureNames, depth first: each
// folder's own pictures newest first (equal times by name), then its sub-folders,
// newest first, each walked the same way. Hidden entries, broken links, folders whose
// name ends with "." and system folders are skipped; links are followed, but no folder
// is entered twice. An empty root, or one ending with ".", gives an empty list. Once
// stop is set the walk ends at the next folder it would take, and the snapshot says it
// is incomplete.
//
// Folders are read on helper threads as well (FolderReadAhead), so read may be called
// from several threads at once; the list is the same with any number of them.
std::shared_ptr<const PictureSnapshot>
walkPictures(const QString &root, const QStringList &pictureNames, const FolderRead &read,
             const std::atomic<bool> &stop,
             FolderReadAhead::Helpers helpers = FolderReadAhead::Helpers::forThisMachine());

// Whether the walk descends from parent into its sub-folder sub (cleaned paths in
// UTF-8): not into parent itself, nor a name ending with ".", nor anything outside
// parent, nor any path that starts with a system folder such as "/tmp" or "/opt" (so
// "/optical" and "/variety" are left out too).
bool isScannableSubFolder(const QByteArray &sub, const QByteArray &parent);
