#include "base/ServerConfig.h"
#include "search/SearchEngineProcess.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/ProcessState.h"
#include "tests/common/SearchServerThread.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The real search engine (Java and kesto.jar), launched and supervised as the program
// does, searched by a phone: it follows the shared folder and comes back when killed.
class EngineTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followsTheSharedFolder();
    void killedEngineIsLaunchedAgainAndAnswers();

private:
    void share(const QString &folder);
    bool waitUntilReady();
    QByteArray phoneSearch(const QByteArray &query);

    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<PhoneServer> phones;
    std::unique_ptr<PhoneClient> phone;
    std::unique_ptr<SearchServerThread> listener;
    std::unique_ptr<SearchEngineProcess> engines;
    QString oldFolder;
    QString newFolder;
};

namespace {
constexpr int engineWaitMs = 120000; // a Java start and a first pass on a loaded machine
} // namespace

void EngineTest::initTestCase()
{
    scratch = makeScratchDir();
    // The engine's index goes to a cache of this test's own.
    qputenv("XDG_CACHE_HOME", scratch->filePath("cache").toUtf8());
    oldFolder = scratch->filePath("old");
    newFolder = scratch->filePath("new");
    QVERIFY(QDir().mkpath(oldFolder) && QDir().mkpath(newFolder));
    QVERIFY(writeFile(oldFolder + "/care.txt", "Feeding the zebrafish, as it was"));
    QVERIFY(writeFile(newFolder + "/tank.txt", "Zebrafish tank, as it is now"));
    phones = std::make_unique<PhoneServer>();
    phone = std::make_unique<PhoneClient>();
    QVERIFY(phone->connectTo(phones->port()));
    QVERIFY(phone->login());
}

void EngineTest::init()
{
    ServerConfig config;
    config.programFolder = QStringLiteral(TOLLIVAR_BIN_DIR); // where kesto.jar is built
    listener = std::make_unique<SearchServerThread>(phones->shared().search);
    QVERIFY(listener->start());
    SearchEngineProcess::Timing timing;
    timing.firstRetryMs = 100;
    engines = std::make_unique<SearchEngineProcess>(config, timing);
    engines->setPort(listener->port()); // what the engine is told to connect to
    connect(engines.get(), &SearchEngineProcess::sigEngineKey, this,
            [this](const QByteArray &key) { listener->expectEngine(key); });
}

void EngineTest::cleanup()
{
    QVERIFY(listener->stop());
    engines->stop();
    engines.reset();
    listener.reset();
}

// What the program does when a folder is chosen in the window.
void EngineTest::share(const QString &folder)
{
    phones->shared().share.setFolder(folder);
    engines->setFolder(folder);
}

bool EngineTest::waitUntilReady()
{
    return QTest::qWaitFor(
        [this] {
            return engines->status().state == EngineStatus::Ready && listener->waitForEngine(0);
        },
        engineWaitMs);
}

QByteArray EngineTest::phoneSearch(const QByteArray &query)
{
    phone->send(30, phone->withToken(query));
    const auto reply = phone->readFrame(20000);
    return reply ? reply->payload : QByteArray("no reply");
}

void EngineTest::followsTheSharedFolder()
{
    share(oldFolder);
    QVERIFY(waitUntilReady());
    QVERIFY(phoneSearch("zebrafish").contains("care.txt"));
    const qint64 first = engines->processId();

    share(newFolder);
    // At once, before the new engine is up: nothing from the folder shared before.
    QVERIFY(!phoneSearch("zebrafish").contains("care.txt"));
    const qint64 second = engines->processId();
    QVERIFY(second != first);
    // The child names its folder once it has executed Java, a moment after it was forked.
    QTRY_VERIFY(
        readFile(QString("/proc/%1/cmdline").arg(second)).split('\0').contains(newFolder.toUtf8()));
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(first), 10000);
    QVERIFY(waitUntilReady());
    const QByteArray found = phoneSearch("zebrafish");
    QVERIFY2(found.contains((newFolder + "/tank.txt").toUtf8()), found.constData());
    QVERIFY(!found.contains("care.txt"));
}

void EngineTest::killedEngineIsLaunchedAgainAndAnswers()
{
    MessageLog log;
    share(oldFolder);
    QVERIFY(waitUntilReady());
    const qint64 killed = engines->processId();
    QVERIFY(::kill(pid_t(killed), SIGKILL) == 0);

    const QString reason = "the search engine was killed (signal 9)";
    QTRY_COMPARE(log.warnings(),
                 QStringList{"search engine java -jar " TOLLIVAR_BIN_DIR "/kesto.jar failed: " +
                             reason + "; trying again in 0.1 s"});
    QVERIFY(waitUntilReady());
    QVERIFY(engines->processId() != killed);
    QVERIFY(phoneSearch("zebrafish").contains("care.txt"));
}

QTEST_MAIN(EngineTest)
#include "tst_search_engine.moc"
