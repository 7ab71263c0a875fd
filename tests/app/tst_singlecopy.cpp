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

const QString blockEnd = QStringLiteral("-------------------------------------------");

QByteArray configWithMediaPort(quint16 port)
{
    return QString(R"({"media_port":%1,"search_port":0})").arg(port).toUtf8();
}

bool servesPhone(quint16 port)
{
    PhoneClient phone;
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
    const quint16 mediaPort = ProgramRun::freePort();
    ProgramRun first(configWithMediaPort(mediaPort), layout);
    first.installCertificates();
    first.start();
    QVERIFY(first.waitForLog(blockEnd));
    const QStringList before = folderSnapshot(first.root());

    // An ordinary start of the same installation by the same user, as from the
    // desktop's menu.
    QProcess second;
    second.setProcessEnvironment(first.process().processEnvironment());
    second.start(first.appDir() + "/tollivar", QStringList());
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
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
    quint16 mediaPort = ProgramRun::freePort();
    ProgramRun run(configWithMediaPort(mediaPort));
    run.installCertificates();
    const QString lock = run.lockFile();
    if (crash) {
        run.start();
        QVERIFY(run.waitForLog(blockEnd));
        ::kill(static_cast<pid_t>(run.process().processId()), SIGKILL);
        QVERIFY(run.process().waitForFinished(20000));
        QVERIFY(QDir(run.logFolder()).removeRecursively());
        QVERIFY(QDir().mkpath(run.logFolder()));
        // Another program may have taken the port the killed copy let go of meanwhile.
        mediaPort = ProgramRun::freePort();
        QVERIFY(writeFile(run.configFolder() + "/config", configWithMediaPort(mediaPort)));
    } else {
        QVERIFY(writeFile(lock, QByteArray()));
    }
    QVERIFY(QFile::exists(lock));

    run.start();
    QVERIFY(run.waitForLog(blockEnd));
    QVERIFY(servesPhone(mediaPort));
    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
    QVERIFY(!QFile::exists(lock));
}

QTEST_GUILESS_MAIN(SingleCopyTest)
#include "tst_singlecopy.moc"
