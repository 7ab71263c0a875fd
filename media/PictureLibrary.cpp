/*
 * Serialises list builds. update() lets one Flight at a time run refresh() with the mutex
 * released, while other callers wait on flightDone. A Folders check for the same root takes the
 * running flight's result; any other caller waits, then loops and starts its own flight. RootOnly
 * returns current when it is complete and was made for the same root and names, and walks
 * otherwise. Folders reuses the last snapshot unless checkFolderChange() reports a change. Every
 * finished flight replaces current, whether it walked or not.
 */
#include "media/PictureLibrary.h"

#include "media/FolderChange.h"
#include "media/NamePatterns.h"
#include "media/PictureWalk.h"

#include <QDebug>
#include <QMutexLocker>

// A test of the folders, or a walk, that one caller runs for others too.
struct PictureLibrary::Flight
{
    QString root;
    // Set together with result under the mutex. Waiters test it in a loop, because a condition
    // wait can wake before the flight ends.
    bool done = false;
    std::shared_ptr<const PictureSnapshot> result;
};

namespace {

bool isMadeFor(const PictureSnapshot &snapshot, const QString &root, const QStringList &names)
{
    return snapshot.root() == root && snapshot.pictureNames() == names && snapshot.isComplete();
}

} // namespace

PictureLibrary::PictureLibrary(FolderRead read) : read(std::move(read)), names(pictureNameFilters(false))
{
    // An empty root makes walkPictures() return at once, so current holds a snapshot before any
    // update.
    current = walkPictures(QString(), names, this->read, stopped);
}

std::shared_ptr<const PictureSnapshot> PictureLibrary::pictures(const QString &root)
{
    return update(root, Check::Folders);
}

void PictureLibrary::load(const QString &root)
{
    update(root, Check::RootOnly);
}

void PictureLibrary::setPictureNames(const QStringList &patterns)
{
    QMutexLocker lock(&mutex);
    names = patterns;
}

QStringList PictureLibrary::pictureNames() const
{
    QMutexLocker lock(&mutex);
    return names;
}

std::shared_ptr<const PictureSnapshot> PictureLibrary::latest() const
{
    QMutexLocker lock(&mutex);
    return current;
}

std::shared_ptr<const PictureSnapshot> PictureLibrary::update(const QString &root, Check check)
{
    QMutexLocker lock(&mutex);
    // This is a loop because, once a flight ends, another caller may start the next one before
    // this thread gets the mutex back.
    while (flight) {
        const std::shared_ptr<Flight> running = flight;
        const bool shared = check == Check::Folders && running->root == root;
        if (shared)
            qDebug().noquote() << "PictureLibrary: sharing the running check of" << root;
        while (!running->done)
            flightDone.wait(&mutex);
        if (shared)
            return running->result;
    }
    // Example: calling load("/p") twice with unchanged names makes the second call return here
    // without a walk, unless the first walk was stopped.
    if (check == Check::RootOnly && isMadeFor(*current, root, names))
        return current;
    const auto mine = std::make_shared<Flight>();
    mine->root = root;
    flight = mine;
    const std::shared_ptr<const PictureSnapshot> last = current;
    // Copies are taken under the lock, so setPictureNames() during the walk only affects the next
    // build.
    const QStringList wanted = names;
    lock.unlock();

    const std::shared_ptr<const PictureSnapshot> result = refresh(root, check, last, wanted);

    lock.relock();
    // A stopped walk's incomplete snapshot also becomes current. isMadeFor() rejects it, so the
    // next request walks again.
    current = result;
    mine->result = result;
    mine->done = true;
    flight.reset();
    flightDone.wakeAll();
    return result;
}

std::shared_ptr<const PictureSnapshot>
PictureLibrary::refresh(const QString &root, Check check,
                        const std::shared_ptr<const PictureSnapshot> &last,
                        const QStringList &wanted)
{
    if (check == Check::RootOnly)
        return walkPictures(root, wanted, read, stopped);
    // isMadeFor() fails when the root or the names differ, or when the last walk was stopped. In
    // those cases the code walks without testing the folders.
    if (isMadeFor(*last, root, wanted) && !checkFolderChange(*last))
        return last;
    qDebug() << "checkFolderChange: need reload path";
    qDebug().noquote().nospace() << "loadPathCache start: " << root;
    const std::shared_ptr<const PictureSnapshot> built = walkPictures(root, wanted, read, stopped);
    qDebug().nospace() << "loadPathCache done: " << built->size();
    return built;
}
