#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// One visible entry of a folder, described by what it points to: links are followed.
struct FolderEntry
{
    QString name;
    qint64 modifiedMs;
};

// Device and inode of a folder: the same for every path that reaches it.
using FolderIdentity = QPair<quint64, quint64>;

// What one folder holds, split into sub-folders and files, in no particular order.
struct FolderListing
{
    bool opened = false;
    FolderIdentity identity;
    QVector<FolderEntry> folders;
    QVector<FolderEntry> files;
};

// Newest modification time first; equal times by name.
void sortNewestFirst(QVector<FolderEntry> &entries);

// By name, ignoring case.
void sortByNameIgnoringCase(QVector<FolderEntry> &entries);
