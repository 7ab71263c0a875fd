#pragma once

#include "media/FolderReader.h"
#include "media/PictureSnapshot.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// The list of every picture under the shared folder, for all phones: one immutable
// snapshot at a time, which each phone keeps for as long as it streams from it; a
// snapshot no phone holds any more is freed. One caller at a time tests the folders
// for a change or walks them again; callers asking for the same folder meanwhile wait
// for that caller and share its result. Safe from any thread.
class PictureLibrary
{
public:
    explicit PictureLibrary(FolderRead read = FolderReader::read);
    PictureLibrary(const PictureLibrary &) = delete;
    PictureLibrary &operator=(const PictureLibrary &) = delete;

    // The list for root, as phones ask for it: the last one while the folders it was
    // walked from show no change (checkFolderChange()), a new walk's otherwise.
    std::shared_ptr<const PictureSnapshot> pictures(const QString &root);

    // Walks root unless the last list was made for it, with the current picture name
    // patterns; its folders are not examined. For the worker that follows the shared
    // folder.
    void load(const QString &root);

    // The file name patterns that make a picture ("*.suffix", any case); the next list
    // is made with them. pictureNameFilters(false) at first.
    void setPictureNames(const QStringList &patterns);
    QStringList pictureNames() const;

    // For quitting: every walk, running or to come, stops at the next folder it would
    // read, for good. What a stopped walk found is never taken for a folder's content.
    void stopScans() { stopped = true; }

    // The last list made (an empty one for no folder at first).
    std::shared_ptr<const PictureSnapshot> latest() const;

private:
    struct Flight;
    enum class Check
    {
        Folders,
        RootOnly,
    };

    std::shared_ptr<const PictureSnapshot> update(const QString &root, Check check);
    std::shared_ptr<const PictureSnapshot>
    refresh(const QString &root, Check check, const std::shared_ptr<const PictureSnapshot> &last,
            const QStringList &names);

    const FolderRead read;
    std::atomic<bool> stopped{false};
    mutable QMutex mutex;
    QWaitCondition flightDone;
    // Guarded by mutex.
    std::shared_ptr<Flight> flight;
    std::shared_ptr<const PictureSnapshot> current;
    QStringList names;
};
