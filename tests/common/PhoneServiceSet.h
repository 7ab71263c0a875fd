#pragma once

#include "base/ConfigFile.h"
#include "base/Settings.h"
#include "client/ConnectionCount.h"
#include "client/PhoneServices.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "media/ThumbnailService.h"
#include "search/SearchLink.h"

// The configuration of the phone tests: the device id 1234567890, the throwaway test
// certificates, the media port 0, no shared folder and no accounts (and no file to
// save to).
ConfigContents phoneTestConfig();

// The settings and services phones share, made for one test as the program makes them:
// a search link with no engine until a test connects one, and thumbnails made by the
// real decoders.
struct PhoneServiceSet
{
    explicit PhoneServiceSet(const ConfigContents &contents = phoneTestConfig());
    PhoneServices services();

    Settings settings;
    ShareSettings &share;
    WhiteList &whiteList;
    PictureLibrary pictures;
    ThumbnailCache thumbnailCache;
    ThumbnailService thumbnails;
    SearchLink search;
    ConnectionCount connections;
};
