#pragma once

#include "media/KeptPositions.h"
#include "media/PictureSnapshot.h"

#include <QString>

#include <memory>

// One phone's picture list: the shared snapshot it was given, less the pictures the
// phone said it holds. It reads like a list of paths that removeAll() shrinks, so
// positions after a removed path move up by one. What the phone adds to the shared
// snapshot is a bit per picture, made on its first removal.
class PictureList
{
public:
    void assign(std::shared_ptr<const PictureSnapshot> pictures);
    void clear();

    int size() const { return kept.count(); }
    // The path at index (0 <= index < size()).
    QString at(int index) const;
    // Takes path out of the list if it is there; exact comparison.
    void removeAll(const QString &path);

private:
    std::shared_ptr<const PictureSnapshot> snapshot;
    KeptPositions kept;
};
