/*
 * Checks that AutostartEntry writes a desktop entry under XDG_CONFIG_HOME whose command starts the
 * given program with --autostart, plus --discovery when asked. The program paths include spaces
 * and characters that a shell or launcher would read. initTestCase must run before any test row,
 * because the entry's path depends on the environment it sets.
 */
#include "tests/common/DesktopEntryCheck.h"
#include "tests/common/TestDirs.h"
#include "ui/AutostartEntry.h"

#include <QFile>
#include <QtTest>

// The XDG autostart entry starts the program it names, wherever that lies.
class AutostartTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void entryStartsProgram_data();
    void entryStartsProgram();

private:
    std::unique_ptr<QTemporaryDir> configHome;
};

void AutostartTest::initTestCase()
{
    configHome = makeScratchDir();
    // Set before any AutostartEntry is built, so AutostartEntry::path() resolves inside the
    // scratch directory, which configHome keeps alive for the whole run.
    qputenv("XDG_CONFIG_HOME", configHome->path().toUtf8());
}

void AutostartTest::entryStartsProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << "/opt/tollivar/bin/tollivar";
    QTest::newRow("spaces") << "/home/me/My Programs/tollivar";
    QTest::newRow("characters a shell or launcher would read")
        << R"(/home/me/$HOME `id` "q" 'a' back\slash 100%f & (x) #;|<>*?~/tollivar)";
}

void AutostartTest::entryStartsProgram()
{
    QFETCH(QString, program);
    const AutostartEntry autostart(program);
    const QString entry = configHome->path() + "/autostart/app.tollivar.Tollivar.desktop";
    QCOMPARE(AutostartEntry::path(), entry);

    QVERIFY(autostart.write(false));
    QVERIFY(autostart.exists());
    QCOMPARE(desktopEntryProblems(entry), QString());
    QCOMPARE(desktopEntryCommand(entry), QStringList({program, "--autostart"}));
    // Writing over the existing file must rewrite the command with the extra flag.
    QVERIFY(autostart.write(true));
    QCOMPARE(desktopEntryCommand(entry), QStringList({program, "--autostart", "--discovery"}));

    QVERIFY(autostart.remove());
    QVERIFY(!QFile::exists(entry));
    // Removing an entry that is already gone still reports success.
    QVERIFY(autostart.remove());
}

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
