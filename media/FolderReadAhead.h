#pragma once

#include "media/FolderReader.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Reads the folders a walk is about to enter on helper threads, so that several
// threads examine entries at once while the walk still takes the listings in its own
// order. A folder no helper has started yet is read by the walk itself, so the walk
// never waits for a helper to get to it. Once stop is set, helpers read nothing more.
class FolderReadAhead
{
public:
    FolderReadAhead(const FolderRead &read, const NameFilter &files, const std::atomic<bool> &stop,
                    int helpers);
    // Waits for the helpers to finish the folder each may be reading.
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead &) = delete;
    FolderReadAhead &operator=(const FolderReadAhead &) = delete;

    // The walk will take these folders next, in this order (before any it was told of
    // earlier).
    void expect(const std::vector<QByteArray> &folders);
    // The listing of folder: as a helper read it, or read now.
    std::unique_ptr<FolderListing> take(const QByteArray &folder);

private:
    struct Job;
    void help();

    const FolderRead &read;
    const NameFilter &files;
    const std::atomic<bool> &stop;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex. pending is a stack: its back is the folder wanted soonest.
    std::vector<std::shared_ptr<Job>> pending;
    QHash<QByteArray, std::shared_ptr<Job>> expected;
    int readAhead = 0;
    bool ending = false;
    std::vector<std::thread> helpers;
};
