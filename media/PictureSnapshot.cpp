/*
 * Rebuilds and finds paths in the compact layout. A picture's path is its folder's prefix plus its
 * name, and the folder is found by binary search over firstPicture. indexOf() hashes the whole
 * UTF-8 path and checks each candidate by name and then by folder. This matches buildLookup(),
 * which chains the hash from the folder prefix into the name, because FNV-1a continued over pieces
 * equals FNV-1a of their concatenation.
 */
#include "media/PictureSnapshot.h"

#include <algorithm>
#include <cstring>

QString PictureSnapshot::path(int position) const
{
    QByteArray bytes = prefixOf(folderOf(position));
    bytes.append(nameOf(position), nameLength(position));
    return QString::fromUtf8(bytes);
}

int PictureSnapshot::indexOf(const QString &path) const
{
    const QByteArray bytes = path.toUtf8();
    // With no '/', -1 + 1 gives 0, so the whole path is taken as the name. Example: "/a/b.jpg"
    // gives nameStart 3 and length 5.
    const int nameStart = bytes.lastIndexOf('/') + 1;
    const int length = bytes.size() - nameStart;
    const auto isPath = [&](quint32 position) {
        if (nameLength(int(position)) != length ||
            std::memcmp(nameOf(int(position)), bytes.constData() + nameStart, length) != 0)
            return false;
        return isPrefixOf(folderOf(int(position)), bytes.constData(), nameStart);
    };
    return int(lookup.find(PathLookup::hash(bytes.constData(), bytes.size()), isPath));
}

const PictureSnapshot::PictureFolder &PictureSnapshot::folderOf(int position) const
{
    const auto after = std::upper_bound(
        folders.begin(), folders.end(), quint32(position),
        [](quint32 wanted, const PictureFolder &folder) { return wanted < folder.firstPicture; });
    // upper_bound finds the first folder that starts after position. When several folders share a
    // firstPicture, the earlier ones hold no pictures, and after - 1 picks the last of them, the
    // one that does.
    return *(after - 1);
}

QByteArray PictureSnapshot::prefixOf(const PictureFolder &folder) const
{
    QByteArray prefix(paths.data() + folder.pathOffset, int(folder.pathLength));
    // A root of "/" already ends with the separator, so "/" plus "x.jpg" gives "/x.jpg" rather
    // than "//x.jpg".
    if (!prefix.endsWith('/'))
        prefix.append('/');
    return prefix;
}

bool PictureSnapshot::isPrefixOf(const PictureFolder &folder, const char *bytes, int length) const
{
    const char *path = paths.data() + folder.pathOffset;
    const int pathLength = int(folder.pathLength);
    const bool separated = pathLength > 0 && path[pathLength - 1] == '/';
    // Example: folder "/a" of length 2 matches only a 3-byte prefix "/a/", while folder "/"
    // matches only the 1-byte prefix "/".
    return length == pathLength + (separated ? 0 : 1) &&
           std::memcmp(path, bytes, pathLength) == 0 && (separated || bytes[pathLength] == '/');
}

void PictureSnapshot::buildLookup()
{
    lookup.reset(std::size_t(size()));
    for (std::size_t f = 0; f < folders.size(); ++f) {
        const QByteArray prefix = prefixOf(folders[f]);
        const quint64 folderHash = PathLookup::hash(prefix.constData(), std::size_t(prefix.size()));
        // A folder's pictures end where the next folder's begin; the last folder's pictures end at
        // size().
        const int end = f + 1 < folders.size() ? int(folders[f + 1].firstPicture) : size();
        for (int position = int(folders[f].firstPicture); position < end; ++position)
            lookup.insert(
                PathLookup::hash(nameOf(position), std::size_t(nameLength(position)), folderHash),
                quint32(position));
    }
}
