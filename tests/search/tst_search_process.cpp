#include "app/Settings.h"
#include "search/SearchEngineProcess.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <unistd.h>

// The engine's command line, and launching it through a fake `java` program that
// records its arguments and then stays alive like the real engine.
class ProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetSettings(); }
    void cleanup() { SearchEngineProcess::instance()->stop(); }
    void javaProgram_data();
    void javaProgram();
    void arguments_data();
    void arguments();
    void startLaunchesOnceAndOnlyWithAFolder();
};

namespace {

const char *const fakeJava = R"(#!/bin/sh
for argument in "$@"; do printf '%s\n' "$argument"; done > "$0.args"
echo $$ >> "$0.pids"
exec sleep 60
)";

// The process ids of this process's children, by their parent entry in /proc.
QList<qint64> childProcesses()
{
    QList<qint64> children;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QByteArray stat = readFile("/proc/" + entry + "/stat");
        // "<pid> (<command>) <state> <parent pid> ..."; the command may hold blanks.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == ::getpid())
            children.append(entry.toLongLong());
    }
    return children;
}

} // namespace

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

void ProcessTest::arguments_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("expected");

    const QString jar = "/opt/tollivar/bin/kesto.jar";
    QTest::newRow("default language")
        << ""
        << "/home/ann/docs" << 12010 << QStringList{"-jar", jar, "/home/ann/docs", "eng", "12010"};
    QTest::newRow("language unchanged")
        << "deu"
        << "/home/ann/docs" << 4000 << QStringList{"-jar", jar, "/home/ann/docs", "deu", "4000"};
    QTest::newRow("blank in folder")
        << "eng"
        << "/home/ann/my docs" << 1 << QStringList{"-jar", jar, "/home/ann/my docs", "eng", "1"};
}

void ProcessTest::arguments()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QFETCH(int, port);
    QFETCH(QStringList, expected);

    appDir = "/opt/tollivar/bin";
    searchLang = language;
    searchPort = port;
    QCOMPARE(SearchEngineProcess::arguments(folder), expected);
}

// One test function: the engine is launched at most once per process.
void ProcessTest::startLaunchesOnceAndOnlyWithAFolder()
{
    auto dir = makeScratchDir();
    const QString java = dir->filePath("java");
    QVERIFY(writeFile(java, fakeJava));
    QVERIFY(QFile::setPermissions(java, QFile::ReadOwner | QFile::ExeOwner));
    appDir = dir->path() + "/app dir";
    javaPath = dir->path() + "/";
    searchLang = "deu";
    searchPort = 23456;
    SearchEngineProcess *engine = SearchEngineProcess::instance();

    engine->start(); // no search folder yet
    QCOMPARE(childProcesses(), QList<qint64>());

    storeSearchFolder(dir->path() + "/my documents");
    engine->start();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(java + ".pids"), 20000);
    const qint64 child = readFile(java + ".pids").trimmed().toLongLong();
    QCOMPARE(childProcesses(), QList<qint64>{child});
    const QStringList expected{"-jar", appDir + "/kesto.jar", dir->path() + "/my documents", "deu",
                               "23456"};
    QCOMPARE(QString::fromLocal8Bit(readFile(java + ".args")).split('\n', Qt::SkipEmptyParts),
             expected);

    engine->start(); // neither a second engine nor a restart of the first
    QCOMPARE(childProcesses(), QList<qint64>{child});
    QCOMPARE(::kill(pid_t(child), 0), 0);

    engine->stop();
    QCOMPARE(childProcesses(), QList<qint64>());
    QCOMPARE(readFile(java + ".pids").trimmed(), QByteArray::number(child));
}

QTEST_GUILESS_MAIN(ProcessTest)
#include "tst_search_process.moc"
