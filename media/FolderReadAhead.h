#pragma once

#include "media/FolderReadAheadPace.h"
#include "media/FolderReader.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The folders a walk has yet to enter, in the order it enters them, read on several
// threads at once. The walk takes them one at a time from the front; helper threads
// read the ones after the front ahead of it, each into a listing of its own, while the
// walk's thread has a processor to itself (FolderReadAheadPace). The walk reads a folder
// nobody has started itself, so it never waits for a helper to get to one; when a helper
// is still reading the front folder, the walk reads a later one meanwhile and waits only
// when there is none left to read. How much is read ahead is bounded, and listings are
// reused. Once stop is set, no helper starts a folder. Every listing comes sorted newest
// first (sortNewestFirst()), its files and its sub-folders.
//
// Only the walk's thread calls the member functions.
class FolderReadAhead
{
public:
    // A folder taken from the front, and what it holds.
    struct Taken
    {
        QByteArray folder;
        const FolderListing *listing;
    };

    // The helper threads to read on.
    struct Helpers
    {
        int count = 0;
        // Whether they read only while pace lets them; tests have them read whenever
        // there is a folder to.
        bool paced = true;

        // One per further core, a few at most; none on a machine with one core.
        static Helpers forThisMachine();
    };

    // With no helpers, the walk reads every folder itself, in its order.
    FolderReadAhead(const FolderRead &read, const NameFilter &files, const std::atomic<bool> &stop,
                    Helpers helpers);
    // Lets the helpers finish the folder each may be reading, and ends them.
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead &) = delete;
    FolderReadAhead &operator=(const FolderReadAhead &) = delete;

    // Puts folders in front of those still to take, the first of them first. They are
    // moved from, and folders is left empty for reuse.
    void pushFront(std::vector<QByteArray> &folders);
    bool empty() const { return pending.empty(); }
    // The front folder, read, and taken off. Its listing stays valid until the next
    // take(). Not when empty().
    Taken take();

private:
    struct Job;
    static constexpr std::size_t none = std::size_t(-1);

    void startHelpersWhenWorthIt();
    void help();
    // The folder nearest the front, after the front itself, that nobody reads yet and
    // that may be read ahead now; none when there is no such folder.
    std::size_t nextToReadAhead() const;
    // The same for a helper, which reads only while pace lets it when paced.
    std::size_t nextForHelper();
    // Reads pending[index] ahead of the walk, unlocking while it reads.
    void readAhead(std::size_t index, std::unique_lock<std::mutex> &lock);
    // Reads the front folder on the walk's thread, unlocking while it reads.
    void readFront(std::unique_lock<std::mutex> &lock);
    void readSorted(const QByteArray &folder, FolderListing &listing) const;
    FolderListing *spareListing();
    void putBack(FolderListing *listing);
    void wakeHelperIfWorkFor();

    const FolderRead &read;
    const NameFilter &files;
    const std::atomic<bool> &stop;
    const Helpers wanted;
    std::mutex mutex;
    std::condition_variable helperCanGo;
    std::condition_variable walkCanGo;
    // Guarded by mutex. pending is in reverse order: its back is the front folder, the
    // one the walk takes next. Only the walk adds to it or takes from it, and only at
    // its back, which a helper never reads: the position of a folder being read ahead
    // stays put.
    std::vector<Job> pending;
    std::vector<std::unique_ptr<FolderListing>> listings;
    std::vector<FolderListing *> spare;
    FolderListing *taken = nullptr;
    // Of the folders being read or read ahead, and not taken yet.
    std::size_t aheadCount = 0;
    std::size_t aheadBytes = 0;
    FolderReadAheadPace pace;
    int idleHelpers = 0;
    bool helpersStarted = false;
    bool walkWaiting = false;
    bool ending = false;
    // Only the walk's thread starts them.
    std::vector<std::thread> helpers;
};
