#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void startsFromElsewhereLogsAndQuitsOnSigterm();
    void withoutLogFolderLogsToStandardError();
};

void ProgramTest::startsFromElsewhereLogsAndQuitsOnSigterm()
{
    ProgramRun run(R"({"dicovery_address":"239.255.43.21","dicovery_port":12003,
        "media_port":0,"search_port":0,"search_folder":"","search_lang":"deu",
        "while_list":[["ann","s3cret-pass"],["bob"]]})");
    run.start();
    QVERIFY(run.waitForLog("-------------------------------------------"));

    const QString id = QString::fromUtf8(readFile(run.appDir() + "/id"));
    QVERIFY(!id.isEmpty());
    const QString log = run.logText();
    QVERIFY(log.contains("Generate new ID:  " + id + "\n"));
    QVERIFY(log.contains("---------- System Information -------------\n"));
    QVERIFY(log.contains("Device ID: \"" + id + "\"\n"));
    QVERIFY(log.contains("Search Lang: \"deu\"\n"));
    QVERIFY(log.contains("White List:\n\"ann\" ,  \"********\"\n\"bob\" ,  \"********\"\n"));
    QVERIFY(!log.contains("s3cret"));

    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
}

void ProgramTest::withoutLogFolderLogsToStandardError()
{
    ProgramRun run(R"({"media_port":0,"search_port":0})");
    QVERIFY(QDir(run.appDir() + "/../log").removeRecursively());
    run.process().setProcessChannelMode(QProcess::SeparateChannels);
    run.start();
    QByteArray errors;
    QVERIFY(QTest::qWaitFor(
        [&] {
            errors += run.process().readAllStandardError();
            return errors.contains("White List:\n");
        },
        20000));
    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
    errors += run.process().readAllStandardError();
    QVERIFY(errors.contains("---------- System Information -------------\n"));
    QVERIFY(!errors.contains("device not open"));
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
