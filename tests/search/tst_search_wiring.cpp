#include "tests/common/LoopbackSocket.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QFile>
#include <QtTest>

#include <unistd.h>

// The search engine as the whole program runs it.
class WiringTest : public QObject
{
    Q_OBJECT
private slots:
    void engineIsToldTheFreePortTheProgramListensOn();
    void missingJavaIsLoggedAndQuitDoesNotWaitForARetry();
};

// With "search_port" 0 the program listens on a free port and launches the engine with
// that port on its command line.
void WiringTest::engineIsToldTheFreePortTheProgramListensOn()
{
    auto shared = makeScratchDir();
    auto jdk = makeScratchDir();
    // Stands in for Java: notes its arguments, then waits as an engine does.
    const QString java = jdk->filePath("java");
    QVERIFY(writeFile(java, "#!/bin/sh\necho \"$*\" > \"$0.arguments.new\"\n"
                            "mv \"$0.arguments.new\" \"$0.arguments\"\nexec sleep 60\n"));
    QVERIFY(QFile::setPermissions(java, QFile::ReadOwner | QFile::ExeOwner));
    ProgramRun run(QString(R"({"media_port":0,"search_port":0,"search_folder":"%1",
                               "java_path":"%2"})")
                       .arg(shared->path(), jdk->path())
                       .toUtf8());
    run.start();
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(java + ".arguments"); }, 20000));

    const QStringList arguments =
        QString::fromUtf8(readFile(java + ".arguments")).trimmed().split(' ');
    QCOMPARE(arguments.mid(arguments.size() - 3, 2), (QStringList{shared->path(), "eng"}));
    const int port = arguments.last().toInt();
    QVERIFY2(port > 0, qPrintable(arguments.join(' ')));
    const int connection = connectLoopback(port);
    QVERIFY(connection >= 0);
    ::close(connection);

    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
}

void WiringTest::missingJavaIsLoggedAndQuitDoesNotWaitForARetry()
{
    auto shared = makeScratchDir();
    ProgramRun run(QString(R"({"media_port":0,"search_port":0,"search_folder":"%1",
                               "java_path":"/nonexistent/jdk/bin/"})")
                       .arg(shared->path())
                       .toUtf8());
    run.start();
    const QString warning = "search engine /nonexistent/jdk/bin/java -jar " + run.appDir() +
                            "/kesto.jar failed: Java not found at /nonexistent/jdk/bin/java; "
                            "trying again in 1 s";
    QVERIFY(run.waitForLog(warning));

    QVERIFY(run.terminate()); // while a retry is due in a second
    QCOMPARE(run.process().exitCode(), 0);
    QCOMPARE(run.logText().count(warning), 1);
}

QTEST_GUILESS_MAIN(WiringTest)
#include "tst_search_wiring.moc"
