#include "tests/common/MediaFixtures.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The program's command line, run as a user would from a console without a display.
class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void answersWithoutStarting_data();
    void answersWithoutStarting();
    void servesPhonesWithoutDisplay_data();
    void servesPhonesWithoutDisplay();
};

void CommandLineTest::answersWithoutStarting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Found in standard output, and standard error starts with it; the other empty.
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");

    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QString("tollivar " TOLLIVAR_VERSION "\n") << QString();
    QTest::newRow("help") << QStringList{"--help"} << 0 << QString("--headless") << QString();
    QTest::newRow("unknown option") << QStringList{"--headless", "--frobnicate"} << 2 << QString()
                                    << QString("Unknown option 'frobnicate'.\n\nUsage: ");
    QTest::newRow("stray argument") << QStringList{"pictures"} << 2 << QString()
                                    << QString("Unexpected argument: pictures\n\nUsage: ");
}

// Nothing is started: no window (there is no display to open one), no log file, no id.
void CommandLineTest::answersWithoutStarting()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    ProgramRun run(R"({"media_port":0,"search_port":0})");
    run.withoutDisplay();
    run.process().setProcessChannelMode(QProcess::SeparateChannels);
    run.process().setArguments(arguments);
    run.start();
    QVERIFY(run.process().waitForFinished(20000));
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), status);

    const QString out = QString::fromLocal8Bit(run.process().readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(run.process().readAllStandardError());
    QCOMPARE(out.isEmpty(), standardOutput.isEmpty());
    QCOMPARE(err.isEmpty(), standardError.isEmpty());
    QVERIFY2(out.contains(standardOutput), qPrintable(out));
    if (!standardError.isEmpty()) {
        QVERIFY2(err.startsWith(standardError), qPrintable(err));
        QVERIFY(err.contains("--discovery"));
    }
    QCOMPARE(QDir(run.appDir() + "/../log").entryList(QDir::Files), QStringList());
    QVERIFY(!QFile::exists(run.appDir() + "/id"));
}

void CommandLineTest::servesPhonesWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("headless") << QStringList{"--headless"};
    // A copy started at login on a desktop without a display runs without a window too.
    QTest::newRow("started at login") << QStringList{"--autostart"};
}

void CommandLineTest::servesPhonesWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    auto shared = makeScratchDir();
    const QString picture = shared->filePath("pic.png");
    QVERIFY(writePicture(picture, QSize(640, 480), "png"));
    ProgramRun run(QString(R"({"media_port":0,"search_port":0,"search_folder":"%1"})")
                       .arg(shared->path())
                       .toUtf8());
    run.installCertificates();
    run.withoutDisplay();
    run.process().setArguments(arguments);
    run.start();
    // The phone listener opens after the system information block.
    const quint16 mediaPort = run.waitForPhonePort();
    QVERIFY(mediaPort);

    // The listener opens just after that block: a busy machine may get there first.
    PhoneClient phone;
    QVERIFY(QTest::qWaitFor([&] { return phone.connectTo(mediaPort, 1000); }, 20000));
    QVERIFY(phone.login());
    QVERIFY(run.waitForLog("Allow user "));
    // Pictures are read and scaled without a display too.
    phone.send(7, phone.withToken(picture.toUtf8()));
    const auto thumbnail = phone.readFrame();
    QVERIFY(thumbnail);
    QVERIFY(thumbnail->payload.startsWith("\x89PNG"));

    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
