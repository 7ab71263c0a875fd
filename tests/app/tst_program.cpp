/*
 * Starts the built program as its own process through ProgramRun, each slot with a small JSON
 * configuration, and checks what it logs, writes and how it exits. Each slot waits for a log line
 * or the phone port, then ends the run with terminate() and mostly expects exit code 0. The slots
 * cover the first start's log with masked passwords, logging to standard error without a log
 * folder, pruning old logs, listening on a system-chosen port, and a port already taken.
 */
#include "tests/common/PhoneClient.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QtTest>

class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void startsFromElsewhereLogsAndQuitsOnSigterm();
    void withoutLogFolderLogsToStandardError();
    void keepsNewestTwentyLogFiles();
    void listensForPhonesOnAFreePortAndNamesIt();
    void takenMediaPortIsReportedInsteadOfListening();
};

void ProgramTest::startsFromElsewhereLogsAndQuitsOnSigterm()
{
    ProgramRun run(R"({"dicovery_address":"239.255.43.21","dicovery_port":12003,
        "media_port":0,"search_port":0,"search_folder":"","search_lang":"deu",
        "while_list":[["ann","s3cret-pass"],["bob"]]})");
    run.start();
    // The dashed line closes the system information block, so the whole block is already in the
    // log.
    QVERIFY(run.waitForLog("-------------------------------------------"));

    const QString id = QString::fromUtf8(readFile(run.appDir() + "/id"));
    QVERIFY(!id.isEmpty());
    const QString log = run.logText();
    // The ID made on this first start is the one written to the id file.
    QVERIFY(log.contains("Generate new ID:  " + id + "\n"));
    QVERIFY(log.contains("---------- System Information -------------\n"));
    QVERIFY(log.contains("Device ID: \"" + id + "\"\n"));
    QVERIFY(log.contains("Search Lang: \"deu\"\n"));
    // Every entry shows eight asterisks, even "bob" who has no password, so the log tells neither
    // a password nor whether one is set.
    QVERIFY(log.contains("White List:\n\"ann\" ,  \"********\"\n\"bob\" ,  \"********\"\n"));
    QVERIFY(!log.contains("s3cret"));
    // The window came up (offscreen) without a complaint from its screens.
    QVERIFY2(!log.contains("qrc:/"), qPrintable(log));

    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
}

void ProgramTest::withoutLogFolderLogsToStandardError()
{
    ProgramRun run(R"({"media_port":0,"search_port":0})");
    // The log folder sits beside appDir; once it is gone, logging goes to standard error.
    QVERIFY(QDir(run.appDir() + "/../log").removeRecursively());
    // Separate channels keep standard error apart from standard output so it can be read alone.
    run.process().setProcessChannelMode(QProcess::SeparateChannels);
    run.start();
    QByteArray errors;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Each read drains the buffer, so output is collected; the read after exit adds what
            // came last.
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

void ProgramTest::keepsNewestTwentyLogFiles()
{
    ProgramRun run(R"({"media_port":0,"search_port":0})");
    const QDir logDir(run.appDir() + "/../log");
    QStringList old;
    for (int day = 1; day <= 25; ++day)
        old << QString("log-202401%1-093000.txt").arg(day, 2, 10, QChar('0'));
    for (const QString &name : old + QStringList{"log-notes.txt", "readme.txt"})
        QVERIFY(writeFile(logDir.filePath(name), "old\n"));
    run.start();
    QVERIFY(run.waitForLog("-------------------------------------------"));

    // The new file and the 19 newest of the old ones stay; files of other names too.
    const QStringList kept = logDir.entryList(QDir::Files, QDir::Name);
    // 19 old files, the new one and the two others make 22.
    QCOMPARE(kept.size(), 22);
    // old.mid(6) is days 07 to 25, the 19 newest; days 01 to 06 were removed.
    QCOMPARE(kept.mid(0, 19), old.mid(6));
    QVERIFY(kept.at(19).startsWith("log-20"));
    // The new file sorts after the newest planted name, i.e. its date is later.
    QVERIFY(kept.at(19) > old.last());
    // These sort last because "log-n" and "r" come after "log-2".
    QCOMPARE(kept.mid(20), QStringList({"log-notes.txt", "readme.txt"}));
    QVERIFY(run.terminate());
}

// With "media_port" 0 the program listens for phones on a port the system picks, and
// says which once phones can connect.
void ProgramTest::listensForPhonesOnAFreePortAndNamesIt()
{
    ProgramRun run(R"({"media_port":0,"search_port":0})");
    run.installCertificates();
    run.start();
    const quint16 port = run.waitForPhonePort();
    QVERIFY(port > 0);
    PhoneClient phone;
    QVERIFY(phone.connectTo(port));
    QVERIFY(phone.login());
    // The port is announced exactly once.
    QCOMPARE(run.logText().count("Listening for phones on port"), 1);
    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
}

void ProgramTest::takenMediaPortIsReportedInsteadOfListening()
{
    QTcpServer holder; // stays open: the program is handed a port that is in use
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    ProgramRun run(
        QString(R"({"media_port":%1,"search_port":0})").arg(holder.serverPort()).toUtf8());
    run.start();
    // The log names the port and the system's reason, and the program still exits with code 0
    // below.
    QVERIFY(run.waitForLog(QString("Phones cannot connect: cannot listen on media port %1: "
                                   "Address already in use\n")
                               .arg(holder.serverPort())));
    QVERIFY(!run.logText().contains("Listening for phones"));
    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
