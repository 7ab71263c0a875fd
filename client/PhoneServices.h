#pragma once

class ConnectionCount;
class PictureLibrary;
class SearchLink;
class ThumbnailService;

// What a phone's session uses beyond its own connection: the services main creates
// once and every phone shares. They must outlive the listener and every connection.
struct PhoneServices
{
    PictureLibrary &pictures;
    ThumbnailService &thumbnails;
    SearchLink &search;
    const ConnectionCount &connections;
};
