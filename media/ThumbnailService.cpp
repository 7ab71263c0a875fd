#include "media/ThumbnailService.h"

#include "base/ShareSettings.h"
#include "media/ImageUtils.h"
#include "media/ServedFile.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace {

ThumbnailKey keyOf(const QString &path, const ServedFile &file)
{
    return {path, file.modifiedMs(), file.size()};
}

} // namespace

ThumbnailService::Maker ThumbnailService::pictureMaker(const ShareSettings &share)
{
    return [&share](const ServedFile &file) {
        return ImageUtils::makeThumbnail(file, share.modernPictures());
    };
}

ThumbnailService::ThumbnailService(ThumbnailCache &cache, int poolThreads, Maker make)
    : cache(cache), poolThreads(std::max(1, poolThreads)), make(std::move(make))
{
}

ThumbnailService::~ThumbnailService()
{
    stop();
}

QByteArray ThumbnailService::thumbnail(const void *phone, const QString &path,
                                       const ServedFile &file, bool &reused)
{
    const ThumbnailKey key = keyOf(path, file);
    QByteArray bytes;
    std::unique_lock<std::mutex> lock(mutex);
    reused = true;
    for (;;) {
        if (cache.lookup(key, bytes))
            return bytes;
        if (!inProgress.contains(path))
            break;
        const auto queue = queueOf(phone);
        if (queue == queues.end())
            finished.wait(lock);
        else
            makeQueued(lock, takeFrom(queue));
    }
    dequeue(path);
    whileMaking(lock, path, [&] {
        bytes = make(file);
        cache.insert(key, bytes);
    });
    reused = false;
    return bytes;
}

void ThumbnailService::prefetch(const void *phone, const QStringList &paths, bool newListing)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping)
        return;
    auto queue = queueOf(phone);
    if (queue == queues.end())
        queue = queues.insert(queues.end(), {phone, {}});
    else if (newListing)
        queue->paths.clear();
    const int room = maxQueuedPerPhone - queue->paths.size();
    queue->paths += paths.mid(0, std::max(0, room));
    if (queue->paths.isEmpty()) {
        queues.erase(queue);
        return;
    }
    while (int(pool.size()) < poolThreads)
        pool.emplace_back(&ThumbnailService::runPool, this);
    queued.notify_all();
}

void ThumbnailService::forget(const void *phone)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto queue = queueOf(phone);
    if (queue != queues.end())
        queues.erase(queue);
}

void ThumbnailService::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queues.clear();
    }
    queued.notify_all();
    for (std::thread &thread : pool) {
        if (thread.joinable())
            thread.join();
    }
}

// Work made ahead runs as batch work: it never preempts the window or a phone's own
// request when they wake up. It keeps its share of the processor, though, for a phone
// may be waiting for the picture in progress, and a thread that lowered its priority
// further could not raise it again for that phone.
void ThumbnailService::runPool()
{
    const sched_param normal{};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &normal);
    ::pthread_setname_np(::pthread_self(), "Thumbnails");
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        queued.wait(lock, [this] { return stopping || !queues.empty(); });
        if (stopping)
            return;
        makeQueued(lock, takeNext());
    }
}

// Makes a picture taken off a queue, unless someone is at it already; the lock is
// released meanwhile.
void ThumbnailService::makeQueued(std::unique_lock<std::mutex> &lock, const QString &path)
{
    if (!inProgress.contains(path))
        whileMaking(lock, path, [&] { makeAhead(path); });
}

// Runs work without the lock while path counts as in progress; whoever waits for path
// is woken once it is done.
template <typename Work>
void ThumbnailService::whileMaking(std::unique_lock<std::mutex> &lock, const QString &path,
                                   Work work)
{
    inProgress.insert(path);
    lock.unlock();
    work();
    lock.lock();
    inProgress.remove(path);
    finished.notify_all();
}

// Runs on a pool thread without the lock. The cache holds the result before the path
// stops being in progress, so whoever waited for it finds it there.
void ThumbnailService::makeAhead(const QString &path)
{
    const std::optional<ServedFile> file = openServedFile(path);
    if (!file)
        return;
    const ThumbnailKey key = keyOf(path, *file);
    QByteArray bytes;
    if (!cache.lookup(key, bytes))
        cache.insert(key, make(*file));
}

// The next path of the next phone in turn.
QString ThumbnailService::takeNext()
{
    nextQueue %= queues.size();
    const auto queue = queues.begin() + std::ptrdiff_t(nextQueue);
    if (queue->paths.size() > 1)
        ++nextQueue;
    return takeFrom(queue);
}

// The first path of a queue, which goes once it is empty.
QString ThumbnailService::takeFrom(std::vector<PhoneQueue>::iterator queue)
{
    const QString path = queue->paths.takeFirst();
    if (queue->paths.isEmpty())
        queues.erase(queue);
    return path;
}

void ThumbnailService::dequeue(const QString &path)
{
    for (PhoneQueue &queue : queues)
        queue.paths.removeAll(path);
    queues.erase(std::remove_if(queues.begin(), queues.end(),
                                [](const PhoneQueue &queue) { return queue.paths.isEmpty(); }),
                 queues.end());
}

std::vector<ThumbnailService::PhoneQueue>::iterator ThumbnailService::queueOf(const void *phone)
{
    return std::find_if(queues.begin(), queues.end(),
                        [phone](const PhoneQueue &queue) { return queue.phone == phone; });
}
