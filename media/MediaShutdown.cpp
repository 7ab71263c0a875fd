#include "media/MediaShutdown.h"

#include "media/PathCache.h"
#include "media/ThumbnailService.h"

void stopMediaWork()
{
    stopPathCacheScans();
    ThumbnailService::shared().stop();
}
