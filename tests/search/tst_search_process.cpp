/*
 * Tests SearchEngineProcess and RelaunchBackoff: first pure checks of how the Java program path,
 * the command line and the relaunch pauses are worked out, then live runs where a shell script in
 * a scratch folder plays the Java program. Each test's init makes a fresh scratch folder, a config
 * whose Java path points at that folder and a MessageLog whose warnings the tests compare. The
 * script appends its pid, the launch key it finds in its environment and its arguments to a file
 * beside itself, which launches() reads back. quickTiming shortens the retry pauses and the stop
 * grace so that relaunch and kill paths finish in well under a second. The live tests drive the
 * process through setFolder and stop, and watch sigEngineKey and sigStatusChanged with spies.
 */
#include "base/ServerConfig.h"
#include "search/EngineKey.h"
#include "search/RelaunchBackoff.h"
#include "search/SearchEngineProcess.h"
#include "tests/common/MessageLog.h"
#include "tests/common/ProcessState.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <memory>

// Launching the engine through a stand-in for Java: a shell script that notes each
// launch and then plays one way an engine can behave.
class ProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void javaProgram_data();
    void javaProgram();
    void arguments_data();
    void arguments();
    void backoff_data();
    void backoff();
    void followsTheFolder();
    void engineThatKeepsDyingIsLaunchedAgainWithGrowingPauses();
    void restartAskedByTheEngineIsNoFailure();
    void missingJavaIsReportedOnceAndRetried_data();
    void missingJavaIsReportedOnceAndRetried();
    void stopNeverHangs_data();
    void stopNeverHangs();

private:
    // Writes the stand-in for Java; `behaviour` is the shell code run after the launch
    // is noted in launches().
    void writeJava(const QByteArray &behaviour);
    QStringList launches() const;

    std::unique_ptr<QTemporaryDir> dir;
    // The program folder is a folder with a space in its name; java is the stand-in.
    ServerConfig config;
    std::unique_ptr<MessageLog> log;
};

namespace {

// The stand-in notes "<pid> <launch key> <arguments>" for each launch.
const QByteArray javaPrologue = R"(#!/bin/sh
echo "$$ $TOLLIVAR_ENGINE_KEY $*" >> "$0.launches"
)";

// Retry pauses start at 50 ms and grow to at most 200 ms, and a stopped engine gets 300 ms before
// it is killed; this is why the warnings below say "trying again in 0.05 s".
SearchEngineProcess::Timing quickTiming()
{
    SearchEngineProcess::Timing timing;
    timing.firstRetryMs = 50;
    timing.longestRetryMs = 200;
    timing.stopGraceMs = 300;
    return timing;
}

} // namespace

void ProcessTest::init()
{
    dir = makeScratchDir();
    config = ServerConfig();
    config.programFolder = dir->path() + "/app dir";
    config.javaPath = dir->path() + "/";
    log = std::make_unique<MessageLog>();
}

void ProcessTest::cleanup()
{
    log.reset();
    dir.reset();
}

void ProcessTest::writeJava(const QByteArray &behaviour)
{
    const QString java = dir->filePath("java");
    QVERIFY(writeFile(java, javaPrologue + behaviour));
    // The shell has to read the script as well as run it, so both owner bits are needed;
    // setPermissions replaces the whole set of bits.
    QVERIFY(QFile::setPermissions(java, QFile::ReadOwner | QFile::ExeOwner));
}

QStringList ProcessTest::launches() const
{
    const QString path = dir->filePath("java.launches");
    if (!QFile::exists(path))
        return {};
    return QString::fromUtf8(readFile(path)).split('\n', Qt::SkipEmptyParts);
}

// An empty or blank setting falls back to a bare "java", which is looked up on PATH. Surrounding
// whitespace, a tab included, is trimmed while a space inside the path stays, and a missing slash
// is added before "java".
void ProcessTest::javaProgram_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("program");

    QTest::newRow("empty") << ""
                           << "java";
    QTest::newRow("blanks") << "   "
                            << "java";
    QTest::newRow("trailing slash") << "/usr/lib/jvm/bin/"
                                    << "/usr/lib/jvm/bin/java";
    QTest::newRow("no trailing slash") << "/usr/lib/jvm/bin"
                                       << "/usr/lib/jvm/bin/java";
    QTest::newRow("padded") << "  /opt/jdk 17/bin \t"
                            << "/opt/jdk 17/bin/java";
}

void ProcessTest::javaProgram()
{
    QFETCH(QString, configured);
    QFETCH(QString, program);
    QCOMPARE(SearchEngineProcess::javaProgram(configured), program);
}

// The expected command line is the heap limit, -jar, the jar in the program folder, then the
// folder, the language ("eng" when none is set) and the port. A blank in the folder stays inside
// one argument because the arguments are kept as a list.
void ProcessTest::arguments_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("expected");

    const QString jar = "/opt/tollivar/bin/kesto.jar";
    QTest::newRow("default language")
        << ""
        << "/home/ann/docs" << 12010
        << QStringList{"-Xmx512m", "-jar", jar, "/home/ann/docs", "eng", "12010"};
    QTest::newRow("language unchanged")
        << "deu"
        << "/home/ann/docs" << 4000
        << QStringList{"-Xmx512m", "-jar", jar, "/home/ann/docs", "deu", "4000"};
    QTest::newRow("blank in folder")
        << "eng"
        << "/home/ann/my docs" << 1
        << QStringList{"-Xmx512m", "-jar", jar, "/home/ann/my docs", "eng", "1"};
}

void ProcessTest::arguments()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QFETCH(int, port);
    QFETCH(QStringList, expected);

    // A fixed program folder makes the jar path in the expected lists known in advance.
    config.programFolder = "/opt/tollivar/bin";
    config.searchLang = language;
    QCOMPARE(SearchEngineProcess::arguments(config, folder, port), expected);
}

// Each value in ranMs is how long the previous run lasted, and delays holds what delayAfter
// returns for it. Runs of 10 ms double the pause from 1000 ms; after 32000 ms the next doubling,
// 64000, is capped at 60000. A 60000 ms run resets the pause to 1000 ms, so the next short run
// gives 2000 ms, while a 59999 ms run still counts as short and doubles.
void ProcessTest::backoff_data()
{
    QTest::addColumn<QList<int>>("ranMs");
    QTest::addColumn<QList<int>>("delays");

    QTest::newRow("doubling up to the longest")
        << QList<int>{0, 10, 10, 10, 10, 10, 10, 10}
        << QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    QTest::newRow("a minute of health starts again")
        << QList<int>{0, 10, 10, 60000, 10} << QList<int>{1000, 2000, 4000, 1000, 2000};
    QTest::newRow("just short of a minute") << QList<int>{0, 59999} << QList<int>{1000, 2000};
}

void ProcessTest::backoff()
{
    QFETCH(QList<int>, ranMs);
    QFETCH(QList<int>, delays);

    // The first pause is 1000 ms; the longest pause and the run length that counts as healthy are
    // both 60000 ms here, so this table does not tell those two apart.
    RelaunchBackoff backoff(1000, 60000, 60000);
    QList<int> actual;
    for (const int ran : ranMs)
        actual.append(backoff.delayAfter(ran));
    QCOMPARE(actual, delays);
}

// A new folder ends the engine of the old one and launches one on the new folder, with
// a new key; no folder, no engine.
void ProcessTest::followsTheFolder()
{
    // exec replaces the shell with sleep, so the pid the script noted is the running process, and
    // it ignores its connection closing until it is killed.
    writeJava("echo 'state indexing 1234 5000'\nexec sleep 60\n");
    config.searchLang = "deu";
    SearchEngineProcess engines(config, quickTiming());
    engines.setPort(23456);
    QSignalSpy keys(&engines, &SearchEngineProcess::sigEngineKey);
    QSignalSpy statuses(&engines, &SearchEngineProcess::sigStatusChanged);

    const QString first = dir->path() + "/my documents";
    engines.setFolder(first);
    // The counts from the state line are shown with thousands separators: 1234 becomes "1,234".
    QTRY_COMPARE(engines.status().text(), QString("Indexing 1,234 of 5,000 documents"));
    const qint64 firstPid = engines.processId();
    QCOMPARE(keys.count(), 1);
    const QByteArray firstKey = keys.last().first().toByteArray();
    QCOMPARE(firstKey.size(), EngineKey::size);
    // The key shows up through the environment variable the script echoes, not among the
    // arguments, and the jar path keeps the space in the program folder as part of one argument.
    QCOMPARE(launches(), QStringList{QString("%1 %2 -Xmx512m -jar %3/kesto.jar %4 deu 23456")
                                         .arg(firstPid)
                                         .arg(QString(firstKey), config.programFolder, first)});
    // The first status is the starting text with false; the unavailable status in
    // missingJavaIsReportedOnceAndRetried carries true instead.
    QCOMPARE(statuses.first(), (QList<QVariant>{"Starting document search", false}));

    const QString second = dir->path() + "/other";
    engines.setFolder(second);
    // The new key is emitted within setFolder itself, before any relaunch, so the count is checked
    // without waiting.
    QCOMPARE(keys.count(), 2);
    const QByteArray secondKey = keys.last().first().toByteArray();
    QVERIFY(secondKey != firstKey);
    QTRY_VERIFY(
        !processIsRunning(firstPid)); // it ignores its connection closing: killed after the grace
    // The second launch happens asynchronously, only after the old engine is gone.
    QTRY_COMPARE(launches().size(), 2);
    const qint64 secondPid = engines.processId();
    QVERIFY(processIsRunning(secondPid));
    QCOMPARE(launches().last(), QString("%1 %2 -Xmx512m -jar %3/kesto.jar %4 deu 23456")
                                    .arg(secondPid)
                                    .arg(QString(secondKey), config.programFolder, second));

    // An empty folder emits an empty key, clears the pid and the status, and launches nothing
    // more.
    engines.setFolder("");
    QCOMPARE(keys.last().first().toByteArray(), QByteArray());
    QCOMPARE(engines.processId(), 0);
    QCOMPARE(engines.status().text(), QString());
    QTRY_VERIFY(!processIsRunning(secondPid));
    QCOMPARE(launches().size(), 2);
    // Neither changing the folder nor clearing it is logged as a failure.
    QCOMPARE(log->warnings(), QStringList());
}

void ProcessTest::engineThatKeepsDyingIsLaunchedAgainWithGrowingPauses()
{
    // Two lines go to stderr before exit status 1; only the last line becomes the reason below.
    writeJava("echo 'kesto: pass: 0 files' >&2\necho 'no luck this time' >&2\nexit 1\n");
    SearchEngineProcess engines(config, quickTiming());
    QSignalSpy keys(&engines, &SearchEngineProcess::sigEngineKey);
    QElapsedTimer clock;
    QList<qint64> launchedAt;
    connect(&engines, &SearchEngineProcess::sigEngineKey, this,
            [&] { launchedAt.append(clock.elapsed()); });
    clock.start();
    engines.setFolder(dir->path());
    // Six launches are waited for, so that five pauses between them can be measured.
    QTRY_VERIFY_WITH_TIMEOUT(launchedAt.size() >= 6, 20000);

    // 50, 100, 200, 200 ms apart at least (the longest pause is 200 ms here), give or
    // take the timer's resolution.
    const QList<qint64> least{45, 95, 195, 195, 195};
    // Compares the time between each pair of consecutive launches with the least pause expected
    // for that pair.
    for (int i = 0; i < least.size(); ++i)
        QVERIFY2(launchedAt[i + 1] - launchedAt[i] >= least[i], qPrintable(QString::number(i)));
    const QString reason = "the search engine stopped (exit status 1): no luck this time";
    QCOMPARE(engines.status().text(), "Document search unavailable: " + reason);
    // Only one warning is logged, for the first failure, although the engine failed at least six
    // times.
    QCOMPARE(log->warnings(),
             QStringList{"search engine " + dir->path() + "/java -jar " + config.programFolder +
                         "/kesto.jar failed: " + reason + "; trying again in 0.05 s"});
}

void ProcessTest::restartAskedByTheEngineIsNoFailure()
{
    // Asks for a restart once, then stays.
    writeJava("[ -f \"$0.restarted\" ] && exec sleep 60\ntouch \"$0.restarted\"\n"
              "echo 'state indexing 1 2'\nexit 75\n");
    SearchEngineProcess engines(config, quickTiming());
    engines.setFolder(dir->path());
    QTRY_COMPARE(launches().size(), 2);
    // The status from the first run's state line is still shown after the restart.
    QCOMPARE(engines.status().text(), QString("Indexing 1 of 2 documents"));
    QCOMPARE(log->warnings(), QStringList());
    QVERIFY(log->contains("search engine restarts"));
}

void ProcessTest::missingJavaIsReportedOnceAndRetried_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("emptyPath");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");

    // A configured folder without java is reported with the full path that was tried.
    QTest::newRow("configured folder without java")
        << "/nonexistent/jdk/bin" << false << "/nonexistent/jdk/bin/java"
        << "Java not found at /nonexistent/jdk/bin/java";
    // An empty setting with a PATH that holds no java is reported as missing from the PATH.
    QTest::newRow("no java on the PATH") << "" << true << "java"
                                         << "Java not found: no java on the PATH";
}

void ProcessTest::missingJavaIsReportedOnceAndRetried()
{
    QFETCH(QString, configured);
    QFETCH(bool, emptyPath);
    QFETCH(QString, program);
    QFETCH(QString, reason);

    config.javaPath = configured;
    const QByteArray path = qgetenv("PATH");
    // The scratch folder holds no java, because this test never calls writeJava.
    if (emptyPath)
        qputenv("PATH", dir->path().toUtf8());
    SearchEngineProcess engines(config, quickTiming());
    QSignalSpy keys(&engines, &SearchEngineProcess::sigEngineKey);
    QSignalSpy statuses(&engines, &SearchEngineProcess::sigStatusChanged);
    engines.setFolder(dir->path());
    QTRY_VERIFY(keys.count() >= 3); // tried again: Java may be installed meanwhile
    // PATH is restored before the comparisons, since a failing QCOMPARE returns from the test at
    // once.
    qputenv("PATH", path);

    QCOMPARE(statuses.last(), (QList<QVariant>{"Document search unavailable: " + reason, true}));
    // One warning in the log although at least three launches were tried.
    QCOMPARE(log->warnings(),
             QStringList{"search engine " + program + " -jar " + config.programFolder +
                         "/kesto.jar failed: " + reason + "; trying again in 0.05 s"});
}

void ProcessTest::stopNeverHangs_data()
{
    QTest::addColumn<QByteArray>("behaviour");
    // One engine is running and deaf to its connection closing; the other has exited and waits for
    // its next launch.
    QTest::newRow("running, deaf to its connection closing") << QByteArray("exec sleep 60\n");
    QTest::newRow("waiting to be launched again") << QByteArray("exit 1\n");
}

void ProcessTest::stopNeverHangs()
{
    QFETCH(QByteArray, behaviour);
    writeJava(behaviour);
    SearchEngineProcess::Timing timing = quickTiming();
    // A minute-long first pause keeps the second row inside its wait when stop is called, so stop
    // must not wait for that retry.
    timing.firstRetryMs = 60000;
    SearchEngineProcess engines(config, timing);
    QSignalSpy keys(&engines, &SearchEngineProcess::sigEngineKey);
    engines.setFolder(dir->path());
    QTRY_COMPARE(launches().size(), 1);
    const qint64 pid = launches().first().section(' ', 0, 0).toLongLong();

    QElapsedTimer clock;
    clock.start();
    // stop is synchronous: it returns only after the grace period and, if needed, the kill.
    engines.stop();
    QVERIFY(clock.elapsed() < 10000); // a grace period, then a kill
    QVERIFY(!processIsRunning(pid));
    QCOMPARE(keys.last().first().toByteArray(), QByteArray());
    // Waits briefly to show that no launch follows a stop.
    QTest::qWait(100);
    QCOMPARE(launches().size(), 1);
}

QTEST_GUILESS_MAIN(ProcessTest)
#include "tst_search_process.moc"
