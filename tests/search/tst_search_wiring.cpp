#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QTcpServer>
#include <QtTest>

// The search engine as the whole program runs it.
class WiringTest : public QObject
{
    Q_OBJECT
private slots:
    void missingJavaIsLoggedAndQuitDoesNotWaitForARetry();
};

void WiringTest::missingJavaIsLoggedAndQuitDoesNotWaitForARetry()
{
    auto shared = makeScratchDir();
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 searchPort = probe.serverPort();
    probe.close();
    ProgramRun run(QString(R"({"media_port":0,"search_port":%1,"search_folder":"%2",
                               "java_path":"/nonexistent/jdk/bin/"})")
                       .arg(searchPort)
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
