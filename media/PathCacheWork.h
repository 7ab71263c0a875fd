#pragma once

#include "media/PathCache.h"

#include <QObject>

// Builds the path cache in the background when the search folder changes; its slot is
// invoked by name from the thread that owns it.
class PathCacheWork : public QObject
{
    Q_OBJECT
public:
    explicit PathCacheWork(FolderRead read = FolderReader::read) : read(std::move(read)) {}

public slots:
    // Rebuilds the cache unless it was already built for the current search folder.
    void loadCache();
    // Rebuilds the cache for the current search folder whatever it was built for: which
    // names count as pictures has changed.
    void reloadCache();

private:
    const FolderRead read;
};
