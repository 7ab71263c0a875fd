#pragma once

#include "media/ThumbnailCache.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ServedFile;
class ShareSettings;

// Makes every thumbnail once. A request is answered from the cache, by waiting for the
// thread that is already making that picture, or by making it on the spot (taking it
// out of the queue when it was still waiting there). A small pool of low-priority
// threads makes the pictures of a listed folder before the phone asks for them: newest
// first, at most one listing batch per phone, the phones served in turn. A request
// that waits makes its phone's next queued pictures meanwhile, so that a phone asking
// in the pool's own order keeps two threads busy rather than one.
class ThumbnailService
{
public:
    // Makes the encoded thumbnail of an opened picture; empty when it holds none.
    using Maker = std::function<QByteArray(const ServedFile &file)>;

    // Listing batches hold up to this many entries; a phone never has more queued.
    static constexpr int maxQueuedPerPhone = 100;

    // ImageUtils::makeThumbnail, with HEIC, AVIF and WebP pictures as `share` (which must
    // outlive the maker) says at the time.
    static Maker pictureMaker(const ShareSettings &share);

    // Keeps what `make` makes in `cache`, which must outlive this object; the pool of
    // poolThreads threads (at least one) starts with the first prefetch().
    ThumbnailService(ThumbnailCache &cache, int poolThreads, Maker make);
    ~ThumbnailService();
    ThumbnailService(const ThumbnailService &) = delete;
    ThumbnailService &operator=(const ThumbnailService &) = delete;

    // The thumbnail of file, opened from the checked path, for phone. reused tells
    // whether it was made before (found in the cache, or made by another thread
    // meanwhile).
    QByteArray thumbnail(const void *phone, const QString &path, const ServedFile &file,
                         bool &reused);

    // Queues the checked paths of pictures, newest first, for phone. A new listing
    // replaces whatever the phone still had queued; the rest of a listing is added after
    // it, as long as the phone has fewer than maxQueuedPerPhone waiting.
    void prefetch(const void *phone, const QStringList &paths, bool newListing);
    // Drops whatever phone still has queued.
    void forget(const void *phone);
    // Empties the queues and ends the pool once the pictures in progress are done;
    // nothing is made ahead any more. Requests are still answered.
    void stop();

private:
    struct PhoneQueue
    {
        const void *phone;
        QStringList paths;
    };

    void runPool();
    void makeQueued(std::unique_lock<std::mutex> &lock, const QString &path);
    template <typename Work>
    void whileMaking(std::unique_lock<std::mutex> &lock, const QString &path, Work work);
    void makeAhead(const QString &path);
    QString takeNext();
    QString takeFrom(std::vector<PhoneQueue>::iterator queue);
    void dequeue(const QString &path);
    std::vector<PhoneQueue>::iterator queueOf(const void *phone);

    ThumbnailCache &cache;
    const int poolThreads;
    const Maker make;

    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable finished;
    std::vector<PhoneQueue> queues;
    std::size_t nextQueue = 0;
    QSet<QString> inProgress;
    bool stopping = false;
    std::vector<std::thread> pool;
};
