/*
 * Stops the library's scans first, then the thumbnail service.
 */
#include "media/MediaShutdown.h"

#include "media/PictureLibrary.h"
#include "media/ThumbnailService.h"

void stopMediaWork(PictureLibrary &library, ThumbnailService &thumbnails)
{
    library.stopScans();
    thumbnails.stop();
}
