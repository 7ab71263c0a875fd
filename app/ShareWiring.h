#pragma once

class PathCacheWork;
class PictureLibrary;
class SearchEngineProcess;
class ShareSettings;
class ThumbnailCache;

// Lets what is shared be followed, whoever changes it (the window, or any other part):
// - a new folder: its pictures are listed on the cache worker's thread, and the search
//   engine is launched on it in place of the one indexing the old folder;
// - the switch of HEIC, AVIF and WebP pictures: the library takes the new picture names
//   at once (a phone asking next gets a list made with them), the list is walked again
//   on the cache worker's thread, and the thumbnails made while the switch stood
//   otherwise (left empty, or of pictures no longer shared) go.
// Saving the change is ShareSaver's part.
void followShare(ShareSettings &share, PictureLibrary &library, PathCacheWork &cacheWorker,
                 ThumbnailCache &thumbnails, SearchEngineProcess &engine);
