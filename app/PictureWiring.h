#pragma once

class PathCacheWork;
class PictureLibrary;
class ShareSettings;
class ThumbnailCache;

// Lets the shared pictures follow the switch of HEIC, AVIF and WebP pictures: the library
// takes the new picture names at once (a phone asking next gets a list made with them),
// the list is walked again on the cache worker's thread, and the thumbnails made while
// the switch stood otherwise (left empty, or of pictures no longer shared) go.
void connectPictureSwitch(ShareSettings &share, PictureLibrary &library, PathCacheWork &cacheWorker,
                          ThumbnailCache &thumbnails);
