#include "media/FolderReadAhead.h"

#include <algorithm>

namespace {

// Listings read ahead and not taken yet, at most: enough to keep the helpers busy
// while the walk catches up, and little memory.
constexpr int maxReadAhead = 256;

} // namespace

struct FolderReadAhead::Job
{
    QByteArray folder;
    std::unique_ptr<FolderListing> listing = std::make_unique<FolderListing>();
    bool started = false;
    bool done = false;
};

FolderReadAhead::FolderReadAhead(const FolderRead &read, const NameFilter &files,
                                 const std::atomic<bool> &stop, int helperCount)
    : read(read), files(files), stop(stop)
{
    for (int i = 0; i < helperCount; ++i)
        helpers.emplace_back([this] { help(); });
}

FolderReadAhead::~FolderReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    changed.notify_all();
    for (std::thread &helper : helpers)
        helper.join();
}

void FolderReadAhead::expect(const std::vector<QByteArray> &folders)
{
    if (helpers.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
            auto job = std::make_shared<Job>();
            job->folder = *folder;
            pending.push_back(job);
            expected.insert(*folder, job);
        }
    }
    changed.notify_all();
}

std::unique_ptr<FolderListing> FolderReadAhead::take(const QByteArray &folder)
{
    std::unique_lock<std::mutex> lock(mutex);
    const std::shared_ptr<Job> job = expected.take(folder);
    if (job && job->started) {
        changed.wait(lock, [&] { return job->done; });
        --readAhead;
        changed.notify_all();
        return std::move(job->listing);
    }
    if (job)
        pending.erase(std::find(pending.rbegin(), pending.rend(), job).base() - 1);
    lock.unlock();
    auto listing = std::make_unique<FolderListing>();
    read(folder, files, *listing);
    return listing;
}

// The folder on top of the stack is the one the walk takes next: it reads that one
// itself, while the helpers read the ones after it.
void FolderReadAhead::help()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock,
                     [&] { return ending || (pending.size() >= 2 && readAhead < maxReadAhead); });
        if (ending)
            return;
        const auto next = pending.end() - 2;
        const std::shared_ptr<Job> job = *next;
        pending.erase(next);
        job->started = true;
        ++readAhead;
        lock.unlock();
        if (!stop)
            read(job->folder, files, *job->listing);
        lock.lock();
        job->done = true;
        changed.notify_all();
    }
}
