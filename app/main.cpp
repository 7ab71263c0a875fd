#include "app/ConfigFile.h"
#include "app/LogHandler.h"
#include "app/QuitOnSignal.h"
#include "app/SystemInfo.h"
#include "client/ServerConnection.h"
#include "media/MediaShutdown.h"
#include "media/PathCacheWork.h"
#include "search/SearchEngineProcess.h"
#include "search/SearchSockets.h"
#include "search/SearchWork.h"
#include "search/ServerSearch.h"
#include "ui/MyGlobalObject.h"
#include "ui/Resources.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QThread>

#include <cstdlib>

namespace {

const QUrl mainScreen(QStringLiteral("qrc:/main.qml"));

void prepareProcess()
{
    putenv(const_cast<char *>("QT_SSL_USE_TEMPORARY_KEYCHAIN=1"));
    qInstallMessageHandler(logMessageHandler);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setOrganizationName("Tollivar");
    QCoreApplication::setOrganizationDomain("tollivar.app");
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

void startCacheWorker(QCoreApplication &app, PathCacheWork &cacheWorker, QThread *cacheThread)
{
    startWorkerThread(&cacheWorker, cacheThread);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [cacheThread] {
        stopMediaWork();
        quitAndWait(cacheThread);
    });
    QMetaObject::invokeMethod(&cacheWorker, "loadCache", Qt::QueuedConnection);
}

void startSearchWorker(QCoreApplication &app, SearchWork &searchWorker, QThread *searchThread)
{
    startWorkerThread(&searchWorker, searchThread);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [searchThread] {
        interruptSearchExchange();
        quitAndWait(searchThread);
    });
}

void startEngineListener(QCoreApplication &app, ServerSearch &engineListener, QThread *engineThread)
{
    startWorkerThread(&engineListener, engineThread);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [engineThread] {
        closeSearchSockets();
        engineThread->quit();
        // A listener that was only being opened at the first close (a quit right at
        // start-up) is published afterwards; closing again wakes its wait too.
        while (!engineThread->wait(100))
            closeSearchSockets();
        SearchEngineProcess::instance()->stop();
    });
    QMetaObject::invokeMethod(&engineListener, "startServer", Qt::QueuedConnection);
}

void exitWhenScreenFails(QQmlApplicationEngine &engine, QCoreApplication &app)
{
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [](QObject *created, const QUrl &url) {
            if (!created && url == mainScreen)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
}

void connectWindow(MyGlobalObject *global, PathCacheWork &cacheWorker, SearchWork &searchWorker)
{
    QObject::connect(global, &MyGlobalObject::searchFolderChanged, &cacheWorker,
                     &PathCacheWork::loadCache, Qt::QueuedConnection);
    QObject::connect(global, &MyGlobalObject::sigSearch, &searchWorker, &SearchWork::doSearch,
                     Qt::QueuedConnection);
    QObject::connect(&searchWorker, &SearchWork::sigSearchDone, global,
                     &MyGlobalObject::onSearchDone, Qt::QueuedConnection);
}

void loadWindow(QQmlApplicationEngine &engine, MyGlobalObject *global)
{
    QQmlContext *context = engine.rootContext();
    context->setContextProperty("myGlobalObject", global);
    context->setContextProperty("nameModel", global->clientModel());
    context->setContextProperty("searchModel", global->searchResultModel());
    engine.load(mainScreen);
}

} // namespace

int main(int argc, char *argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    const QString appDir = QCoreApplication::applicationDirPath();
    openLogFile(appDir);
    loadConfig(appDir);
    QuitOnSignal quitOnSignal;

    // The threads outlive their workers; the quit handlers have ended them all before
    // the event loop returns.
    QThread cacheThread;
    QThread searchThread;
    QThread engineThread;
    PathCacheWork cacheWorker;
    startCacheWorker(app, cacheWorker, &cacheThread);
    SearchWork searchWorker;
    startSearchWorker(app, searchWorker, &searchThread);
    ServerSearch engineListener;
    startEngineListener(app, engineListener, &engineThread);

    QGuiApplication::setWindowIcon(QIcon(appDir + "/logo.png"));
    initResources();
    QQmlApplicationEngine engine;
    exitWhenScreenFails(engine, app);
    MyGlobalObject *global = MyGlobalObject::instance();
    connectWindow(global, cacheWorker, searchWorker);
    loadWindow(engine, global);

    logSystemInformation();
    SearchEngineProcess::instance()->start();
    auto *phoneListener = new ServerConnection;
    phoneListener->startListening();

    const int exitCode = app.exec();
    delete phoneListener;
    return exitCode;
}
