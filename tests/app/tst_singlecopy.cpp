/*
 * Checks that a second start of the same installation is refused while a first copy runs, for both
 * the portable and the system layout, and that the first keeps serving phones meanwhile. It also
 * checks that a lock left by a killed copy, or an empty lock file, does not block the next start.
 * Each run ends by terminating the serving copy and checking that it removed its lock.
 */
#include "tests/common/PhoneClient.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>

// One running copy per installation: the files beside the executable are never
// shared by two programs.
class SingleCopyTest : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyIsRefusedWhileFirstKeepsServing_data();
    void secondCopyIsRefusedWhileFirstKeepsServing();
    void lockLeftBehindIsTakenOver_data();
    void lockLeftBehindIsTakenOver();
};

namespace {

// Port 0 lets the system pick free ports for each run.
const QByteArray config = R"({"media_port":0,"search_port":0})";

bool servesPhone(quint16 port)
{
    PhoneClient phone;
    // login() is tried only if the connection was made.
    return phone.connectTo(port) && phone.login();
}

} // namespace

void SingleCopyTest::secondCopyIsRefusedWhileFirstKeepsServing_data()
{
    QTest::addColumn<ProgramRun::Layout>("layout");
    QTest::newRow("portable") << ProgramRun::Layout::Portable;
    QTest::newRow("system") << ProgramRun::Layout::System;
}

void SingleCopyTest::secondCopyIsRefusedWhileFirstKeepsServing()
{
    QFETCH(ProgramRun::Layout, layout);
    ProgramRun first(config, layout);
    first.installCertificates();
    first.start();
    const quint16 mediaPort = first.waitForPhonePort();
    QVERIFY(mediaPort);
    // The snapshot taken before the second start shows afterwards that the refused copy wrote
    // nothing.
    const QStringList before = folderSnapshot(first.root());

    // An ordinary start of the same installation by the same user, as from the
    // desktop's menu.
    QProcess second;
    // The second copy gets the first one's environment, so it sees the same home and XDG folders,
    // as the same user would.
    second.setProcessEnvironment(first.process().processEnvironment());
    second.start(first.appDir() + "/tollivar", QStringList());
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    // The refusal names the first copy's process ID on standard error and writes nothing to
    // standard output.
    QCOMPARE(second.readAllStandardError(), QString("Tollivar is already running (process %1)\n")
                                                .arg(first.process().processId())
                                                .toUtf8());
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(folderSnapshot(first.root()), before);

    QVERIFY(servesPhone(mediaPort));
    QVERIFY(first.terminate());
    QCOMPARE(first.process().exitCode(), 0);
    QVERIFY(!QFile::exists(first.lockFile()));
}

void SingleCopyTest::lockLeftBehindIsTakenOver_data()
{
    QTest::addColumn<bool>("crash");
    QTest::newRow("copy killed") << true;
    // Nothing of the lock file reached the disk before the machine went down.
    QTest::newRow("empty lock file") << false;
}

void SingleCopyTest::lockLeftBehindIsTakenOver()
{
    QFETCH(bool, crash);
    ProgramRun run(config);
    run.installCertificates();
    const QString lock = run.lockFile();
    if (crash) {
        run.start();
        QVERIFY(run.waitForPhonePort());
        ::kill(static_cast<pid_t>(run.process().processId()), SIGKILL);
        QVERIFY(run.process().waitForFinished(20000));
        QVERIFY(QDir(run.logFolder()).removeRecursively());
        // The killed copy's logs are removed and the folder made again, leaving an empty log
        // folder for the next start.
        QVERIFY(QDir().mkpath(run.logFolder()));
    } else {
        QVERIFY(writeFile(lock, QByteArray()));
    }
    QVERIFY(QFile::exists(lock));

    run.start();
    const quint16 mediaPort = run.waitForPhonePort();
    QVERIFY(mediaPort);
    QVERIFY(servesPhone(mediaPort));
    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
    // The new copy took over the lock and removed it on a normal exit.
    QVERIFY(!QFile::exists(lock));
}

QTEST_GUILESS_MAIN(SingleCopyTest)
#include "tst_singlecopy.moc"
