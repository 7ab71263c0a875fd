/*
 * Pairs a shared snapshot with KeptPositions. at() maps a list index to a snapshot position, and
 * removeAll() finds the path's position through the snapshot's lookup and drops it from kept.
 */
#include "media/PictureList.h"

void PictureList::assign(std::shared_ptr<const PictureSnapshot> pictures)
{
    kept = KeptPositions(pictures->size());
    snapshot = std::move(pictures);
}

void PictureList::clear()
{
    kept = KeptPositions();
    snapshot.reset();
}

QString PictureList::at(int index) const
{
    return snapshot->path(kept.at(index));
}

void PictureList::removeAll(const QString &path)
{
    if (!snapshot)
        return;
    const int position = snapshot->indexOf(path);
    if (position >= 0)
        kept.remove(position);
}
