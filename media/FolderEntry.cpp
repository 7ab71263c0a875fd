#include "media/FolderEntry.h"

#include <algorithm>

void sortNewestFirst(QVector<FolderEntry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) {
        if (a.modifiedMs != b.modifiedMs)
            return a.modifiedMs > b.modifiedMs;
        return a.name < b.name;
    });
}

void sortByNameIgnoringCase(QVector<FolderEntry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}
