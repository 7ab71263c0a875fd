#pragma once

#include <QString>

class ConnectionCount;
class PictureLibrary;
class SearchLink;
class ShareSettings;
class ThumbnailService;
class WhiteList;

// What a phone's session uses beyond its own connection: the settings and services main
// creates once and every phone shares. They must outlive the listener and every
// connection.
struct PhoneServices
{
    // This server's identity.
    QString deviceId;
    const ShareSettings &share;
    const WhiteList &whiteList;
    PictureLibrary &pictures;
    ThumbnailService &thumbnails;
    SearchLink &search;
    const ConnectionCount &connections;
};
