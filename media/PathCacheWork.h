#pragma once

#include <QObject>

class PictureLibrary;
class ShareSettings;

// Makes the picture list in the background when the shared folder changes; its slot is
// invoked by name from the thread that owns it.
class PathCacheWork : public QObject
{
    Q_OBJECT
public:
    // Both must outlive this object.
    PathCacheWork(PictureLibrary &library, const ShareSettings &share)
        : library(library), share(share)
    {
    }

public slots:
    // Walks the shared folder unless the list was already made for it, with the picture
    // names the library has now.
    void loadCache();

private:
    PictureLibrary &library;
    const ShareSettings &share;
};
