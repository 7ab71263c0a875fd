#include "media/FolderReadAhead.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <system_error>

namespace {

// Read ahead and not taken yet, at most: enough for the walk to go on with other folders
// while a helper is held up, in little memory.
constexpr std::size_t maxAheadCount = 128;
constexpr std::size_t maxAheadBytes = 16 * 1024 * 1024;
// A spare listing that grew larger for a big folder is let go, so that the spares stay
// small however many big folders went through them.
constexpr std::size_t maxSpareBytes = 64 * 1024;
constexpr int maxHelpers = 3;

std::size_t bytesHeld(const FolderListing &listing)
{
    return listing.names.capacity() +
           (listing.folders.capacity() + listing.files.capacity()) * sizeof(FolderEntry) +
           listing.links.capacity() * sizeof(FolderLink);
}

} // namespace

struct FolderReadAhead::Job
{
    enum State : quint8
    {
        Waiting,
        Reading,
        Read,
    };

    QByteArray folder;
    State state = Waiting;
    FolderListing *listing = nullptr;
    // Of a listing read ahead.
    std::size_t bytes = 0;
};

FolderReadAhead::FolderReadAhead(const FolderRead &read, const NameFilter &files,
                                 const std::atomic<bool> &stop, Helpers wanted)
    : read(read), files(files), stop(stop), wanted(wanted)
{
}

FolderReadAhead::~FolderReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    helperCanGo.notify_all();
    for (std::thread &helper : helpers)
        helper.join();
}

FolderReadAhead::Helpers FolderReadAhead::Helpers::forThisMachine()
{
    return {std::clamp(QThread::idealThreadCount() - 1, 0, maxHelpers)};
}

void FolderReadAhead::pushFront(std::vector<QByteArray> &folders)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        pending.push_back({std::move(*folder)});
    folders.clear();
    wakeHelperIfWorkFor();
}

FolderReadAhead::Taken FolderReadAhead::take()
{
    std::unique_lock<std::mutex> lock(mutex);
    startHelpersWhenWorthIt();
    if (taken)
        putBack(std::exchange(taken, nullptr));
    for (;;) {
        Job &front = pending.back();
        if (front.state == Job::Waiting) {
            readFront(lock);
            break;
        }
        if (front.state == Job::Read) {
            --aheadCount;
            aheadBytes -= front.bytes;
            break;
        }
        // A helper reads the front folder: read another meanwhile, or wait for it.
        const std::size_t later = nextToReadAhead();
        if (later != none) {
            readAhead(later, lock);
            continue;
        }
        walkWaiting = true;
        walkCanGo.wait(lock, [this] { return pending.back().state == Job::Read; });
        walkWaiting = false;
    }
    Job &front = pending.back();
    taken = front.listing;
    Taken result{std::move(front.folder), taken};
    pending.pop_back();
    wakeHelperIfWorkFor();
    return result;
}

// The first time there is a folder for them, so that a walk on a busy machine, where they
// would not read, makes no threads to wait for at its end.
void FolderReadAhead::startHelpersWhenWorthIt()
{
    if (helpersStarted || wanted.count == 0 || nextForHelper() == none)
        return;
    helpersStarted = true;
    for (int i = 0; i < wanted.count; ++i) {
        try {
            helpers.emplace_back([this] { help(); });
        } catch (const std::system_error &error) {
            qDebug() << "FolderReadAhead: reading on" << helpers.size() + 1
                     << "threads only, no further one to be had:" << error.what();
            return;
        }
    }
}

void FolderReadAhead::help()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        std::size_t index = none;
        while (!ending && (index = nextForHelper()) == none) {
            ++idleHelpers;
            helperCanGo.wait(lock);
            --idleHelpers;
        }
        if (ending)
            return;
        readAhead(index, lock);
        if (walkWaiting && index == pending.size() - 1)
            walkCanGo.notify_one();
    }
}

std::size_t FolderReadAhead::nextToReadAhead() const
{
    if (stop || pending.size() < 2 || aheadCount >= maxAheadCount || aheadBytes >= maxAheadBytes)
        return none;
    // Between the front and the first folder waiting lie only folders being read or
    // read ahead, so few are looked at.
    for (std::size_t i = pending.size() - 1; i-- > 0;) {
        if (pending[i].state == Job::Waiting)
            return i;
    }
    return none;
}

std::size_t FolderReadAhead::nextForHelper()
{
    const int helpersRunning = int(helpers.size()) - idleHelpers;
    return !wanted.paced || pace.helpersMayRead(helpersRunning) ? nextToReadAhead() : none;
}

void FolderReadAhead::readAhead(std::size_t index, std::unique_lock<std::mutex> &lock)
{
    Job &job = pending[index];
    job.state = Job::Reading;
    FolderListing *listing = job.listing = spareListing();
    const QByteArray folder = job.folder;
    ++aheadCount;
    wakeHelperIfWorkFor();
    lock.unlock();
    readSorted(folder, *listing);
    const std::size_t bytes = bytesHeld(*listing);
    lock.lock();
    // Looked up again: the walk may have added folders meanwhile, but only after it.
    Job &done = pending[index];
    done.state = Job::Read;
    done.bytes = bytes;
    aheadBytes += bytes;
}

void FolderReadAhead::readFront(std::unique_lock<std::mutex> &lock)
{
    // No helper starts the front folder: it is the walk's alone.
    FolderListing *listing = pending.back().listing = spareListing();
    const QByteArray folder = pending.back().folder;
    lock.unlock();
    readSorted(folder, *listing);
    lock.lock();
}

void FolderReadAhead::readSorted(const QByteArray &folder, FolderListing &listing) const
{
    read(folder, files, listing);
    sortNewestFirst(listing.files, listing.names);
    sortNewestFirst(listing.folders, listing.names);
}

FolderListing *FolderReadAhead::spareListing()
{
    if (spare.empty()) {
        listings.push_back(std::make_unique<FolderListing>());
        return listings.back().get();
    }
    FolderListing *listing = spare.back();
    spare.pop_back();
    return listing;
}

void FolderReadAhead::putBack(FolderListing *listing)
{
    if (bytesHeld(*listing) > maxSpareBytes)
        *listing = FolderListing();
    spare.push_back(listing);
}

// One at a time: a helper that takes a folder wakes the next if there is more to read.
void FolderReadAhead::wakeHelperIfWorkFor()
{
    if (idleHelpers > 0 && nextForHelper() != none)
        helperCanGo.notify_one();
}
