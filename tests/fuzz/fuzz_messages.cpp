// libFuzzer target: arbitrary bytes from a phone through the framing, the access
// rules and every command, into a session that talks to memory instead of a TLS
// socket. A reply that announces more or fewer bytes than it carries is a finding.
//
// Build and run: see bench/README.md.

#include "FuzzSession.h"
#include "MemoryStream.h"
#include "base/Settings.h"
#include "client/ClientDataHandler.h"
#include "client/ConnectionCount.h"
#include "client/ConnectionStop.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "media/ThumbnailService.h"
#include "search/SearchLink.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdint>

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) {}

// One set for every input, as one serves every phone. The search link has no engine: a
// search answers empty at once, as it does before the engine connects.
struct Services
{
    explicit Services(const ConfigContents &contents) : settings(contents) {}
    PhoneServices phoneServices()
    {
        return {settings.config().deviceId,
                settings.share(),
                settings.whiteList(),
                pictures,
                thumbnails,
                search,
                connections};
    }

    Settings settings;
    PictureLibrary pictures;
    ThumbnailCache thumbnailCache;
    ThumbnailService thumbnails{thumbnailCache, 1,
                                ThumbnailService::pictureMaker(settings.share())};
    SearchLink search;
    ConnectionCount connections;
};
Services *services = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(discard);
    static Services owned(FuzzSession::prepare());
    services = &owned;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MemoryStream stream(data, size);
    ConnectionStop stop;
    ClientDataHandler handler(stream, QStringLiteral("192.0.2.7"), stop,
                              std::chrono::milliseconds(0), services->phoneServices());
    handler.session.token = FuzzSession::token;
    handler.serve();
    if (!stream.wasAborted() && !stream.endsOnReplyBoundary())
        __builtin_trap();
    return 0;
}
