/*
 * Drives the real main window's start switches against a scratch configuration folder.
 * initTestCase points XDG_CONFIG_HOME at that folder, so the autostart entry is written there.
 * init gives every test a fresh config file, Settings and ShareSaver. openWindow builds the
 * advertiser, MainWindow and QML engine in that order, and closeWindow tears them down in reverse.
 * cleanup fails a test on any warning that the test left in the log, then deletes the autostart
 * entry so that the next test starts with the login switch off.
 */
#include "base/Settings.h"
#include "base/ShareSaver.h"
#include "tests/common/DesktopEntryCheck.h"
#include "tests/common/MessageLog.h"
#include "tests/common/TestDirs.h"
#include "tests/common/UiSettings.h"
#include "ui/AutostartEntry.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The switches of the left panel that concern how the program starts: discovery, on
// when the program was started with it, and start at login.
class StartSwitchesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void discoverySwitchShowsStartingState_data();
    void discoverySwitchShowsStartingState();
    void loginSwitchWritesAndRemovesAutostartEntry();
    void loginSwitchStaysOffWhenEntryCannotBeWritten();

private:
    void closeWindow();
    // Makes the window's objects, discovery on or off from the start, and loads the real
    // window over them; false when the window did not come up.
    bool openWindow(bool discoveryOn);
    QQuickItem *item(const char *name) const;
    void click(const char *name);

    std::unique_ptr<QTemporaryDir> configHome;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<MessageLog> log;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ShareSaver> saver;
    std::unique_ptr<AdvertisingThread> advertiser;
    std::unique_ptr<MainWindow> panels;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

void StartSwitchesTest::initTestCase()
{
    // As the program has; the folder chooser keeps its settings in the configuration
    // folder, which is also where the autostart entry goes.
    QCoreApplication::setOrganizationName("Tollivar");
    QCoreApplication::setOrganizationDomain("tollivar.app");
    configHome = makeScratchDir();
    // Must be set before anything asks for the configuration location; the generic config location
    // follows XDG_CONFIG_HOME, so AutostartEntry::path() lands inside configHome.
    qputenv("XDG_CONFIG_HOME", configHome->path().toUtf8());
    initResources();
}

void StartSwitchesTest::init()
{
    scratch = makeScratchDir();
    // The scratch folder gets a config file holding an empty JSON object before Settings is built
    // from that folder.
    QVERIFY(writeFile(scratch->filePath("config"), "{}"));
    settings = std::make_unique<Settings>(uiTestConfig(scratch->path()));
    saver = std::make_unique<ShareSaver>(*settings);
    log = std::make_unique<MessageLog>();
}

void StartSwitchesTest::cleanup()
{
    closeWindow();
    // Any warning logged during the test fails it; a test that expects a warning clears the log
    // before it returns.
    QCOMPARE(log->warnings(), QStringList());
    log.reset();
    QFile::remove(AutostartEntry::path());
}

void StartSwitchesTest::closeWindow()
{
    // Reverse of the build order in openWindow: the engine and its window go first, then the
    // panels, then the advertiser that the panels were given. The window pointer dies with the
    // engine.
    engine.reset();
    window = nullptr;
    panels.reset();
    advertiser.reset();
}

bool StartSwitchesTest::openWindow(bool discoveryOn)
{
    // Calling it again stands in for a fresh program start: the old objects go, and new ones read
    // the state from the settings and from the disk.
    closeWindow();
    advertiser = std::make_unique<AdvertisingThread>(settings->config());
    // Set before MainWindow is built, so the window reads it as the starting discovery state.
    advertiser->paused = !discoveryOn;
    panels = std::make_unique<MainWindow>(*settings, *saver, *advertiser);
    engine = std::make_unique<QQmlApplicationEngine>();
    panels->load(*engine);
    // value(0) gives null when nothing loaded, which makes openWindow return false.
    window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    return window && QTest::qWaitForWindowExposed(window);
}

QQuickItem *StartSwitchesTest::item(const char *name) const
{
    // Looks the item up by its QML objectName among the window's descendants.
    return window->findChild<QQuickItem *>(name);
}

void StartSwitchesTest::click(const char *name)
{
    QQuickItem *target = item(name);
    // Clicks the centre of the item, mapped from the item's own coordinates into window
    // coordinates.
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
}

void StartSwitchesTest::discoverySwitchShowsStartingState_data()
{
    QTest::addColumn<bool>("startedOn");
    QTest::newRow("started with discovery") << true;
    QTest::newRow("started without") << false;
}

void StartSwitchesTest::discoverySwitchShowsStartingState()
{
    QFETCH(bool, startedOn);
    QVERIFY(openWindow(startedOn));
    QCOMPARE(item("disSwitch")->property("checked").toBool(), startedOn);
    QCOMPARE(item("discoveryLabel")->property("text").toString(),
             QString(startedOn ? "Discovery ON" : "Discovery OFF"));

    // The switch still works the announcement from there.
    click("disSwitch");
    // The click toggles the real announcement, not just the switch's look.
    QCOMPARE(panels->switches.isAdvertising(), !startedOn);
    QCOMPARE(item("disSwitch")->property("checked").toBool(), !startedOn);
}

void StartSwitchesTest::loginSwitchWritesAndRemovesAutostartEntry()
{
    // Lies under configHome because of the XDG_CONFIG_HOME set in initTestCase.
    const QString entry = configHome->path() + "/autostart/app.tollivar.Tollivar.desktop";
    const QString program = QCoreApplication::applicationFilePath();
    QVERIFY(openWindow(false));
    QCOMPARE(item("loginStartLabel")->property("text").toString(), QString("Start at login"));
    QCOMPARE(item("loginStartSwitch")->property("checked").toBool(), false);

    click("loginStartSwitch");
    QVERIFY(item("loginStartSwitch")->property("checked").toBool());
    QCOMPARE(desktopEntryProblems(entry), QString());
    QCOMPARE(desktopEntryCommand(entry), QStringList({program, "--autostart"}));

    // The copy started at login announces itself when discovery is on.
    click("disSwitch");
    // Turning discovery on while the login switch is on rewrites the existing entry with the extra
    // argument.
    QCOMPARE(desktopEntryCommand(entry), QStringList({program, "--autostart", "--discovery"}));

    // A later start finds the switch on.
    QVERIFY(openWindow(false));
    QVERIFY(item("loginStartSwitch")->property("checked").toBool());
    click("loginStartSwitch");
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(item("loginStartSwitch")->property("checked").toBool(), false);
}

void StartSwitchesTest::loginSwitchStaysOffWhenEntryCannotBeWritten()
{
    // A plain file where the autostart folder belongs makes the folder creation fail, so writing
    // the entry fails.
    const QString blocker = configHome->path() + "/autostart";
    QVERIFY(QDir(blocker).removeRecursively());
    QVERIFY(writeFile(blocker, "a file where the folder belongs"));
    QVERIFY(openWindow(false));
    click("loginStartSwitch");
    QCOMPARE(item("loginStartSwitch")->property("checked").toBool(), false);
    // Exactly one such warning; the log is then cleared so that cleanup's check passes, and the
    // blocker is removed so that later tests can write the entry.
    QCOMPARE(log->warnings().filter("Cannot write the autostart entry").size(), 1);
    log->clear();
    QVERIFY(QFile::remove(blocker));
}

QTEST_MAIN(StartSwitchesTest)
#include "tst_startswitches.moc"
