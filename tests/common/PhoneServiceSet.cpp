/*
 * Supplies the phone tests' configuration and builds the shared phone services from it, which
 * services() hands out as references.
 */
#include "tests/common/PhoneServiceSet.h"

#include "tests/common/TestDirs.h"

ConfigContents phoneTestConfig()
{
    ConfigContents contents;
    contents.server.deviceId = QStringLiteral("1234567890");
    contents.server.certFolder = testCertDir();
    contents.server.mediaPort = 0;
    return contents;
}

// Declaration order matters here: share and whiteList bind into settings and thumbnails uses
// share, so settings must be built first.
PhoneServiceSet::PhoneServiceSet(const ConfigContents &contents)
    : settings(contents), share(settings.share()), whiteList(settings.whiteList()),
      thumbnails(thumbnailCache, 2, ThumbnailService::pictureMaker(share))
{
}

PhoneServices PhoneServiceSet::services()
{
    return {
        settings.config().deviceId, share, whiteList, pictures, thumbnails, search, connections};
}
