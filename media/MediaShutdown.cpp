#include "media/MediaShutdown.h"

#include "media/PictureLibrary.h"
#include "media/ThumbnailService.h"

void stopMediaWork(PictureLibrary &library)
{
    library.stopScans();
    ThumbnailService::shared().stop();
}
