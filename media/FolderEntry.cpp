#include "media/FolderEntry.h"

#include <algorithm>

namespace {

// Orders UTF-8 names as their UTF-16 forms compare, which is QString's order: the
// bytes' order, except that characters above U+FFFF (four-byte sequences) come before
// U+E000 to U+FFFF, whose UTF-16 units lie above the surrogates.
bool nameBefore(const char *a, int aLength, const char *b, int bLength)
{
    const int common = std::min(aLength, bLength);
    for (int i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        if (x >= 0xEE && y >= 0xEE && (x >= 0xF0) != (y >= 0xF0))
            return x >= 0xF0;
        return x < y;
    }
    return aLength < bLength;
}

} // namespace

void FolderListing::clear()
{
    opened = false;
    identity = {};
    modifiedMs = 0;
    names.clear();
    folders.clear();
    files.clear();
    links.clear();
}

QString FolderListing::name(const FolderEntry &entry) const
{
    return QString::fromUtf8(nameData(entry.nameOffset), entry.nameLength);
}

void sortNewestFirst(std::vector<FolderEntry> &entries, const std::string &names)
{
    const char *bytes = names.data();
    std::sort(entries.begin(), entries.end(), [bytes](const FolderEntry &a, const FolderEntry &b) {
        if (a.modifiedMs != b.modifiedMs)
            return a.modifiedMs > b.modifiedMs;
        return nameBefore(bytes + a.nameOffset, a.nameLength, bytes + b.nameOffset, b.nameLength);
    });
}
