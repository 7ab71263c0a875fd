#include "app/CommandLine.h"
#include "app/InstanceLock.h"
#include "app/PhoneWiring.h"
#include "app/QuitOnSignal.h"
#include "app/ShareWiring.h"
#include "base/ConfigFile.h"
#include "base/FileLayout.h"
#include "base/LogHandler.h"
#include "base/LogRetention.h"
#include "base/Settings.h"
#include "base/ShareSaver.h"
#include "base/SystemInfo.h"
#include "client/CertificateMaker.h"
#include "client/ConnectionCount.h"
#include "client/DescriptorLimit.h"
#include "client/ServerConnection.h"
#include "discovery/AdvertisingThread.h"
#include "media/MediaShutdown.h"
#include "media/NamePatterns.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "media/ThumbnailService.h"
#include "search/SearchEngineProcess.h"
#include "search/SearchLink.h"
#include "search/SearchWork.h"
#include "search/ServerSearch.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The folder of the executable, as QCoreApplication::applicationDirPath() reports it,
// known before the application object exists.
QString executableDir()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

// Where this build keeps its files: beside the executable, or, built for a system-wide
// installation (TOLLIVAR_SYSTEM_LAYOUT), in the XDG folders of the user who runs it.
FileLayout fileLayout()
{
#ifdef TOLLIVAR_SYSTEM_LAYOUT
    return FileLayout::system(executableDir());
#else
    return FileLayout::portable(executableDir());
#endif
}

void makeMissingCertificates(const QString &folder)
{
    QString problem;
    if (!CertificateMaker::makeIfMissing(folder, CertificateMaker::thisMachine(), &problem))
        qWarning().noquote() << "Cannot make the TLS certificates for phones:" << problem;
}

void prepareProcess()
{
    putenv(const_cast<char *>("QT_SSL_USE_TEMPORARY_KEYCHAIN=1"));
    qInstallMessageHandler(logMessageHandler);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setOrganizationName("Tollivar");
    QCoreApplication::setOrganizationDomain("tollivar.app");
    QGuiApplication::setDesktopFileName("app.tollivar.Tollivar");
}

// The exit status when another copy runs from this installation; it then touches no file.
std::optional<int> refuseSecondCopy(InstanceLock &instanceLock)
{
    switch (instanceLock.take()) {
    case InstanceLock::Outcome::Taken:
        return std::nullopt;
    case InstanceLock::Outcome::HeldByOther:
        std::fprintf(stderr, "Tollivar is already running (process %lld)\n",
                     static_cast<long long>(instanceLock.holder()));
        return 1;
    case InstanceLock::Outcome::Unavailable:
        qWarning().noquote() << "Cannot take the lock file" << instanceLock.fileName() + ";"
                             << "a second copy of Tollivar would not be stopped";
        return std::nullopt;
    }
    return std::nullopt;
}

bool displayPresent()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Without a window the program needs no display; a copy started at login on a desktop
// without one runs that way too.
std::unique_ptr<QCoreApplication> createApplication(int &argc, char *argv[],
                                                    const LaunchOptions &options)
{
    if (options.headless || (options.atLogin && !displayPresent()))
        return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

// A copy started at login shows no window unless it can wait in the system tray.
bool showsWindow(const LaunchOptions &options)
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           (!options.atLogin || QSystemTrayIcon::isSystemTrayAvailable());
}

void startWorkerThread(QObject *worker, QThread *thread)
{
    worker->moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

void quitAndWait(QThread *thread)
{
    thread->quit();
    thread->wait();
}

void startCacheWorker(QCoreApplication &app, PathCacheWork &cacheWorker, QThread *cacheThread,
                      PictureLibrary &pictures, ThumbnailService &thumbnails)
{
    startWorkerThread(&cacheWorker, cacheThread);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [cacheThread, &pictures, &thumbnails] {
        stopMediaWork(pictures, thumbnails);
        quitAndWait(cacheThread);
    });
    QMetaObject::invokeMethod(&cacheWorker, "loadCache", Qt::QueuedConnection);
}

void startSearchWorker(QCoreApplication &app, SearchWork &searchWorker, QThread *searchThread,
                       SearchLink &searchLink)
{
    startWorkerThread(&searchWorker, searchThread);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [searchThread, &searchLink] {
        searchLink.interrupt();
        quitAndWait(searchThread);
    });
}

// The listener opens the search port here, before any engine is launched, so that the
// engine is told the port it listens on: a free one when the configured port is 0.
void startEngineListener(QCoreApplication &app, ServerSearch &engineListener, QThread *engineThread,
                         SearchEngineProcess &engineProcess, SearchLink &searchLink, int searchPort)
{
    const bool listening = engineListener.listen(searchPort);
    engineProcess.setPort(listening ? engineListener.boundPort() : searchPort);
    startWorkerThread(&engineListener, engineThread);
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [engineThread, &engineProcess, &searchLink] {
                         searchLink.close(); // ends the listener's wait
                         quitAndWait(engineThread);
                         engineProcess.stop();
                     });
    QMetaObject::invokeMethod(&engineListener, "startServer", Qt::QueuedConnection);
}

// Only the engine last launched may connect: the link learns its key (directly, before
// the engine starts) from the process.
void acceptOnlyLatestEngine(SearchEngineProcess &engineProcess, SearchLink &searchLink)
{
    QObject::connect(
        &engineProcess, &SearchEngineProcess::sigEngineKey, &engineProcess,
        [&searchLink](const QByteArray &key) { searchLink.expectEngine(key); },
        Qt::DirectConnection);
}

void exitWhenScreenFails(QQmlApplicationEngine &engine, QCoreApplication &app)
{
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [](QObject *created, const QUrl &url) {
            if (!created && url == MainWindow::screen)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
}

// The window's search box asks the search worker, which answers on the window's
// thread; the line under the box shows the engine's state.
void connectWindowSearch(DesktopSearch &search, SearchWork &searchWorker,
                         const SearchEngineProcess &engineProcess)
{
    QObject::connect(&search, &DesktopSearch::sigSearch, &searchWorker, &SearchWork::doSearch,
                     Qt::QueuedConnection);
    QObject::connect(&searchWorker, &SearchWork::sigSearchDone, &search,
                     &DesktopSearch::onSearchDone, Qt::QueuedConnection);
    QObject::connect(&engineProcess, &SearchEngineProcess::sigStatusChanged, &search,
                     &DesktopSearch::setStatus);
}

// Where the desktop has a system tray, closing the window leaves the server running there.
std::unique_ptr<TrayIcon> keepServingInTray(QQmlApplicationEngine &engine)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    return window ? std::make_unique<TrayIcon>(window, QGuiApplication::windowIcon()) : nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    LaunchOptions options;
    if (const std::optional<int> answered = readCommandLine(argc, argv, options))
        return *answered;
    prepareProcess();
    const FileLayout layout = fileLayout();
    QString folderProblem;
    layout.makeFolders(&folderProblem);
    InstanceLock instanceLock(layout.lockFile());
    if (const std::optional<int> refused = refuseSecondCopy(instanceLock))
        return *refused;
    const std::unique_ptr<QCoreApplication> app = createApplication(argc, argv, options);
    openLogFile(layout.logFolder());
    pruneLogFiles(layout.logFolder());
    if (!folderProblem.isEmpty())
        qWarning().noquote() << folderProblem;
    raiseDescriptorLimit();
    Settings settings(loadConfig(layout));
    const ServerConfig &config = settings.config();
    ShareSettings &share = settings.share();
    // Saves every change of what is shared, with or without a window.
    ShareSaver shareSaver(settings);
    makeMissingCertificates(config.certFolder);
    QuitOnSignal quitOnSignal;

    // Outlive everyone who searches or serves phones.
    SearchLink searchLink;
    PictureLibrary pictures;
    pictures.setPictureNames(pictureNameFilters(share.modernPictures()));
    ThumbnailCache thumbnailCache;
    // One pool thread for every core but one.
    ThumbnailService thumbnails(thumbnailCache, QThread::idealThreadCount() - 1,
                                ThumbnailService::pictureMaker(share));
    ConnectionCount connectionCount;
    // The threads outlive their workers; the quit handlers have ended them all before
    // the event loop returns.
    QThread cacheThread;
    QThread searchThread;
    QThread engineThread;
    PathCacheWork cacheWorker(pictures, share);
    startCacheWorker(*app, cacheWorker, &cacheThread, pictures, thumbnails);
    SearchWork searchWorker(searchLink, share);
    startSearchWorker(*app, searchWorker, &searchThread, searchLink);
    ServerSearch engineListener(searchLink);
    SearchEngineProcess engineProcess(config);
    startEngineListener(*app, engineListener, &engineThread, engineProcess, searchLink,
                        config.searchPort);
    acceptOnlyLatestEngine(engineProcess, searchLink);
    followShare(share, pictures, cacheWorker, thumbnailCache, engineProcess);

    // Runs until the process ends, paused unless asked to announce from the start; the
    // window's switch pauses and resumes it.
    AdvertisingThread advertiser(config);
    advertiser.paused = !options.discovery;
    advertiser.start(QThread::InheritPriority);

    // None of them exists without a window.
    std::optional<MainWindow> window;
    std::optional<QQmlApplicationEngine> engine;
    std::unique_ptr<TrayIcon> trayIcon;
    if (showsWindow(options)) {
        window.emplace(settings, shareSaver, advertiser);
        connectWindowSearch(window->search, searchWorker, engineProcess);
        initResources();
        QGuiApplication::setWindowIcon(QIcon(layout.dataFolder() + "/logo.png"));
        engine.emplace();
        exitWhenScreenFails(*engine, *app);
        window->load(*engine, options.atLogin);
        trayIcon = keepServingInTray(*engine);
    }

    logSystemInformation(config, share, settings.whiteList());
    engineProcess.setFolder(share.folder());
    const PhoneServices phoneServices{config.deviceId, share,      settings.whiteList(), pictures,
                                      thumbnails,      searchLink, connectionCount};
    auto *phoneListener = new ServerConnection(
        phoneServices, static_cast<quint16>(config.mediaPort), config.certFolder);
    if (window)
        connectPhones(*phoneListener, *window, connectionCount);
    if (phoneListener->startListening() && window)
        window->facts.setMediaPort(phoneListener->port());

    const int exitCode = app->exec();
    delete phoneListener;
    return exitCode;
}
