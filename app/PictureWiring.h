#pragma once

class MyGlobalObject;
class PathCacheWork;
class ThumbnailCache;

// Lets the shared pictures follow the window's switch of HEIC, AVIF and WebP pictures:
// the picture list is rebuilt on the cache worker's thread, and the thumbnails made
// while the switch stood otherwise (left empty, or of pictures no longer shared) go.
void connectPictureSwitch(MyGlobalObject &global, PathCacheWork &cacheWorker,
                          ThumbnailCache &thumbnails);
