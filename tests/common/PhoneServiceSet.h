#pragma once

#include "client/ConnectionCount.h"
#include "client/PhoneServices.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "media/ThumbnailService.h"
#include "search/SearchLink.h"

// The services phones share, made for one test as the program makes them: a search link
// with no engine until a test connects one, and thumbnails made by the real decoders.
struct PhoneServiceSet
{
    PhoneServiceSet();
    PhoneServices services() { return {pictures, thumbnails, search, connections}; }

    PictureLibrary pictures;
    ThumbnailCache thumbnailCache;
    ThumbnailService thumbnails;
    SearchLink search;
    ConnectionCount connections;
};
