#pragma once

#include "media/FolderEntry.h"
#include "media/PathLookup.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// What one picture walk found under a folder: every picture's path in walk order, and
// the paths the walk went through, which the change test looks at again. The paths are
// kept compactly (a table of folders and the names back to back in one buffer, no
// string per picture) with a lookup from path to position built once. Immutable once
// built, so every phone given it shares it and reads it without a lock.
class PictureSnapshot
{
public:
    // A path the walk went through.
    struct Watched
    {
        enum Kind : quint8
        {
            Folder,      // walked: its pictures are in the list
            Repeated,    // another way to a folder walked already, not walked again
            Unreadable,  // could not be opened: missing, not allowed, or not a folder
            Link,        // a link to anything but a folder or a picture, or to nothing
            PictureLink, // a link to a picture in the list
        };
        quint32 pathOffset;
        Kind kind;
        // Folder and Repeated: what the path led to and, for a folder, its time.
        FolderIdentity identity;
        qint64 modifiedMs;
    };

    // The list of nothing: no pictures, built for no folder.
    PictureSnapshot() = default;

    // The folder and the picture name patterns the list was built for, and when the
    // walk started, in milliseconds since the epoch.
    const QString &root() const { return builtRoot; }
    const QStringList &pictureNames() const { return builtPictureNames; }
    qint64 startedMs() const { return started; }
    // False when the walk was stopped before its end.
    bool isComplete() const { return complete; }

    int size() const { return int(nameStarts.size()) - 1; }
    // The absolute path of the picture at position (0 <= position < size()).
    QString path(int position) const;
    // The position of path in the list; -1 when it is not there. Exact comparison.
    int indexOf(const QString &path) const;

    const std::vector<Watched> &watched() const { return watchedPaths; }
    // The watched path, in UTF-8 and NUL-terminated.
    const char *pathOf(const Watched &watched) const { return paths.data() + watched.pathOffset; }

private:
    friend class SnapshotBuilder;

    // The pictures from firstPicture on, up to the next folder's, lie in this folder.
    struct PictureFolder
    {
        quint32 firstPicture;
        quint32 pathOffset;
        quint32 pathLength;
    };

    const PictureFolder &folderOf(int position) const;
    // The folder's path followed by the separator its pictures' paths put after it.
    QByteArray prefixOf(const PictureFolder &folder) const;
    bool isPrefixOf(const PictureFolder &folder, const char *bytes, int length) const;
    const char *nameOf(int position) const { return names.data() + nameStarts[position]; }
    int nameLength(int position) const
    {
        return int(nameStarts[position + 1] - nameStarts[position]);
    }
    void buildLookup();

    QString builtRoot;
    QStringList builtPictureNames;
    qint64 started = 0;
    bool complete = true;
    std::string paths;
    std::vector<Watched> watchedPaths;
    std::vector<PictureFolder> folders;
    std::string names;
    // Where each picture's name starts in names, and one past the last name's end.
    std::vector<quint32> nameStarts{0};
    PathLookup lookup;
};
