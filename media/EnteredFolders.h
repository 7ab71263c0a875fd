#pragma once

#include "media/FolderEntry.h"

#include <QSet>

// The folders one walk has entered, known by identity rather than by path, so that a
// link back to an ancestor (or any second way to a folder already walked) is not
// entered again and the walk cannot run away.
class EnteredFolders
{
public:
    // True when the listing is of a readable folder this walk has not entered yet;
    // the folder then counts as entered.
    bool enter(const FolderListing &listing)
    {
        if (!listing.opened || identities.contains(listing.identity))
            return false;
        identities.insert(listing.identity);
        return true;
    }

private:
    QSet<FolderIdentity> identities;
};
