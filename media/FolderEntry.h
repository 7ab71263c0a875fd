#pragma once

#include <QPair>
#include <QString>

#include <string>
#include <vector>

// One visible entry of a folder, described by what it points to: links are followed.
// Its name lies in the listing's names.
struct FolderEntry
{
    int nameOffset;
    int nameLength;
    qint64 modifiedMs;
};

// A link that does not lead to a folder: to a file, to something else, or to nothing.
// picture says whether it is one of the listing's files.
struct FolderLink
{
    int nameOffset;
    int nameLength;
    bool picture;
};

// Device and inode of a folder: the same for every path that reaches it.
using FolderIdentity = QPair<quint64, quint64>;

// What one folder holds, split into sub-folders and files, in no particular order. The
// names are kept back to back in one buffer, in UTF-8 (how file names are taken here),
// so reading a folder makes no string per entry; a listing reused for the next folder
// keeps its buffers.
struct FolderListing
{
    bool opened = false;
    FolderIdentity identity;
    // The folder's own modification time.
    qint64 modifiedMs = 0;
    std::string names;
    std::vector<FolderEntry> folders;
    std::vector<FolderEntry> files;
    std::vector<FolderLink> links;

    void clear();
    const char *nameData(int offset) const { return names.data() + offset; }
    QString name(const FolderEntry &entry) const;
};

// Newest modification time first; equal times by name, in the order QString gives.
void sortNewestFirst(std::vector<FolderEntry> &entries, const std::string &names);
