/*
 * Drives the objects behind the main window's panels directly, with no QML loaded, through one
 * MainWindow built once in initTestCase from scratch-directory settings, a ShareSaver and an
 * AdvertisingThread. Each case calls panel methods or emits the phone listener's signals, then
 * reads the panels' properties, signal spies, the problem list and the configuration file written
 * to disk. A MessageLog captures every message: init empties it, and cleanup fails any case whose
 * messages contain the white-list password. The window persists across cases, so cases that change
 * addresses, ports or problems put them back before returning, and the search clock reads the
 * member now.
 */
#include "app/PhoneWiring.h"
#include "base/Settings.h"
#include "base/ShareSaver.h"
#include "client/ConnectionCount.h"
#include "client/ServerConnection.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneServiceSet.h"
#include "tests/common/TestDirs.h"
#include "tests/common/UiOpenedUrls.h"
#include "tests/common/UiSettings.h"
#include "ui/LanAddresses.h"
#include "ui/MainWindow.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QtTest>

// The objects the window's panels bind to, without the screens, wired to each other as
// the window has them and to the phone listener as the program wires it.
class PanelsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void choosingAFolderAsksTheShare();
    void modernPicturesSwitchAsksTheShare();
    void folderThatCannotBeSavedIsAProblem();
    void searchStatusShowsTheEngineState();
    void serverFactsAreReadOnly_data();
    void serverFactsAreReadOnly();
    void searchesAreSpacedApart_data();
    void searchesAreSpacedApart();
    void equalConnectionsShareOneRow();
    void searchReplyFillsAndClearEmpties();
    void openFileHandsPathToDesktop();
    void advertisingSwitch();
    void problemsKeepOneLinePerSource();
    void busyMediaPortIsAProblem();
    void tooManyPhonesIsAProblemUntilOneGetsIn();
    void addressesFollowTheNetwork();

private:
    // Reads the configuration file back from disk and returns its search_folder entry, so a case
    // checks what was saved rather than what is held in memory; content that is not a JSON object
    // yields an empty string.
    QString configuredFolder() const;

    // Temporary directory holding the configuration file and the folders the cases choose.
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ShareSaver> saver;
    std::unique_ptr<AdvertisingThread> advertiser;
    std::unique_ptr<MainWindow> window;
    // Path of the configuration file, read back to see what each save wrote.
    QString configPath;
    std::unique_ptr<MessageLog> log;
    // Milliseconds returned by the search clock; searchesAreSpacedApart moves it forward to place
    // each request in time.
    qint64 now = 0;
};

void PanelsTest::initTestCase()
{
    // Installed here, after the test framework's own handler, which it forwards warnings to.
    log = std::make_unique<MessageLog>();
    scratch = makeScratchDir();
    QVERIFY(scratch->isValid());
    settings = std::make_unique<Settings>(uiTestConfig(scratch->path()));
    // The account carries a known password, so cleanup can search every logged message for it.
    settings->whiteList().setAccounts({{"anna", "secret-pass-9"}});
    configPath = settings->config().configFile;
    log->clear(); // no configuration file yet

    saver = std::make_unique<ShareSaver>(*settings);
    advertiser = std::make_unique<AdvertisingThread>(settings->config());
    window = std::make_unique<MainWindow>(*settings, *saver, *advertiser);
    QCOMPARE(window->share.property("searchFolder").toString(), QString());
    QVERIFY(!window->switches.isAdvertising());
    // The search panel reads time from this lambda, so the spacing between searches depends only
    // on the member now and not on the wall clock.
    window->search.setClock([this] { return now; });
}

void PanelsTest::cleanupTestCase()
{
    // Stopping first leaves the advertiser paused before it is destroyed, as advertisingSwitch
    // shows stopAdvertising does.
    window->switches.stopAdvertising();
    // Objects are released in reverse order of construction, so the window goes before the
    // settings, saver and advertiser it was built from, and the log goes last so messages during
    // teardown are still caught.
    window.reset();
    advertiser.reset();
    saver.reset();
    settings.reset();
    log.reset();
}

void PanelsTest::init()
{
    // Each case starts with an empty log, so its own checks and cleanup see only its own messages.
    log->clear();
}

// White-list passwords never reach the log.
void PanelsTest::cleanup()
{
    for (const QString &text : log->texts())
        QVERIFY2(!text.contains("secret-pass-9"), qPrintable(text));
}

QString PanelsTest::configuredFolder() const
{
    const QJsonObject config = QJsonDocument::fromJson(readFile(configPath)).object();
    return config.value("search_folder").toString();
}

// The folder chooser's folder becomes the shared one, which is saved and announced;
// whatever is not a local folder is refused.
void PanelsTest::choosingAFolderAsksTheShare()
{
    ShareChoice &choice = window->share;
    QSignalSpy changed(&choice, &ShareChoice::searchFolderChanged);
    const QString first = scratch->filePath("first");
    const QString second = scratch->filePath("second");

    // Browsing to a local folder emits once, updates the share and rewrites the configuration
    // file, which still holds the account password.
    choice.doBrowse(QUrl::fromLocalFile(first));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(choice.property("searchFolder").toString(), first);
    QCOMPARE(settings->share().folder(), first);
    QCOMPARE(configuredFolder(), first);
    QVERIFY(readFile(configPath).contains("secret-pass-9")); // the white list is kept
    QVERIFY(log->texts().contains("doBrowse " + QUrl::fromLocalFile(first).toString()));

    // With the file deleted, browsing to the same folder again must neither emit nor recreate the
    // file: an unchanged folder is not saved again.
    QVERIFY(QFile::remove(configPath));
    choice.doBrowse(QUrl::fromLocalFile(first));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!QFile::exists(configPath));

    // Changed elsewhere, the window shows it all the same.
    settings->share().setFolder(second);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(choice.property("searchFolder").toString(), second);
    QCOMPARE(configuredFolder(), second);
    QVERIFY(!choice.setProperty("searchFolder", first)); // only through the chooser

    // A remote URL leaves the folder and the signal count untouched and produces exactly one
    // warning naming the URL.
    choice.doBrowse(QUrl("https://example.org/shared"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(choice.property("searchFolder").toString(), second);
    QCOMPARE(log->warnings(),
             QStringList{"doBrowse: not a local folder https://example.org/shared"});
}

// What the picture list and the thumbnails do then is the share's followers' part.
void PanelsTest::modernPicturesSwitchAsksTheShare()
{
    ShareChoice &choice = window->share;
    QSignalSpy changed(&choice, &ShareChoice::modernPicturesChanged);

    // Unlike searchFolder, modernPictures is writable through the property system, and the write
    // is saved as modern_pictures in the file.
    QVERIFY(choice.setProperty("modernPictures", true));
    QCOMPARE(changed.count(), 1);
    QVERIFY(settings->share().modernPictures());
    const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath)).object();
    QCOMPARE(saved.value("modern_pictures"), QJsonValue(true));

    // Setting the value it already has emits nothing; a change made on the share directly reaches
    // the panel, so the count goes to 2.
    choice.setModernPictures(true);
    QCOMPARE(changed.count(), 1);
    settings->share().setModernPictures(false);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!choice.property("modernPictures").toBool());
}

void PanelsTest::folderThatCannotBeSavedIsAProblem()
{
    // Snapshot of the file before the failing save, compared afterwards to prove the file was left
    // as it was.
    const QByteArray before = readFile(configPath);
    const QString folder = scratch->filePath("unsaved");
    {
        // The limit lives only inside these braces, so the browse within it fails to write and the
        // browse after it succeeds.
        const FileSizeLimit full(16);
        window->share.doBrowse(QUrl::fromLocalFile(folder));
    }
    QCOMPARE(readFile(configPath), before);
    // The failure surfaces as a single problem line carrying the file path and the system's error
    // text, plus one logged warning.
    QCOMPARE(window->problems.texts(),
             QStringList{"Cannot write the settings file " + configPath + ": File too large"});
    QCOMPARE(log->warnings().size(), 1);

    // A later successful save removes the problem again, so it does not outlive its cause.
    window->share.doBrowse(QUrl::fromLocalFile(scratch->filePath("saved")));
    QCOMPARE(window->problems.texts(), QStringList());
    QCOMPARE(configuredFolder(), scratch->filePath("saved"));
}

// An unavailable search is a problem of its own too.
void PanelsTest::searchStatusShowsTheEngineState()
{
    DesktopSearch &search = window->search;
    QSignalSpy changed(&search, &DesktopSearch::statusChanged);
    QCOMPARE(search.property("status").toString(), QString());
    QCOMPARE(search.property("unavailable").toBool(), false);

    // Setting the same status twice emits only once; a status not marked unavailable adds no
    // problem.
    search.setStatus("Indexing 1,234 of 5,000 documents", false);
    search.setStatus("Indexing 1,234 of 5,000 documents", false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(search.property("status").toString(), QString("Indexing 1,234 of 5,000 documents"));
    QCOMPARE(window->problems.texts(), QStringList());

    const QString unavailable = "Document search unavailable: Java not found at /opt/jdk/java";
    // Marked unavailable, the status text itself becomes a problem line; status is read-only, so
    // the property write is refused and the text kept.
    search.setStatus(unavailable, true);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(search.property("status").toString(), unavailable);
    QCOMPARE(search.property("unavailable").toBool(), true);
    QVERIFY(!search.setProperty("status", "written by the window"));
    QCOMPARE(search.property("status").toString(), unavailable);
    QCOMPARE(window->problems.texts(), QStringList{unavailable});

    // An empty status clears both the unavailable flag and the problem line.
    search.setStatus("", false);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(search.property("unavailable").toBool(), false);
    QCOMPARE(window->problems.texts(), QStringList());
}

void PanelsTest::serverFactsAreReadOnly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QVariant>("written");

    // Each row names a read-only property, the value it must show and a value whose write must be
    // refused.
    QTest::newRow("serverName") << QByteArray("serverName")
                                << QVariant(QSysInfo::prettyProductName()) << QVariant("box");
    QTest::newRow("serverID") << QByteArray("serverID") << QVariant(settings->config().deviceId)
                              << QVariant("id");
}

void PanelsTest::serverFactsAreReadOnly()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);
    QFETCH(QVariant, written);

    // A non-empty device ID keeps the serverID row from passing by comparing two empty values.
    QVERIFY(!settings->config().deviceId.isEmpty());
    QCOMPARE(window->facts.property(name), expected);
    QVERIFY(!window->facts.setProperty(name, written));
    QCOMPARE(window->facts.property(name), expected);
}

void PanelsTest::searchesAreSpacedApart_data()
{
    QTest::addColumn<QList<int>>("offsets"); // ms after the first request
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("searched");

    QTest::newRow("second within a second dropped")
        << QList<int>{0, 300} << QStringList{"a", "b"} << QStringList{"a"};
    QTest::newRow("1000 ms after the accepted one")
        << QList<int>{0, 300, 1000} << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
    QTest::newRow("999 ms is too early")
        << QList<int>{0, 999} << QStringList{"a", "b"} << QStringList{"a"};
    // The wait is measured from the last accepted request: offsets 0, 600, 900, 1000 accept 0,
    // drop 600 and 900, and accept 1000 because it is 1000 ms after 0.
    QTest::newRow("dropped requests do not restart the wait")
        << QList<int>{0, 600, 900, 1000} << QStringList{"a", "b", "c", "d"}
        << QStringList{"a", "d"};
    // Repeating a text is not refused as such: the second a at 10 ms falls within the wait, and
    // the third at 2000 ms is searched again.
    QTest::newRow("same text repeated")
        << QList<int>{0, 10, 2000} << QStringList{"a", "a", "a"} << QStringList{"a", "a"};
    // An empty text emits nothing and does not start the wait, so b at 100 ms is still searched.
    QTest::newRow("empty text ignored and not counted")
        << QList<int>{0, 100} << QStringList{"", "b"} << QStringList{"b"};
}

void PanelsTest::searchesAreSpacedApart()
{
    QFETCH(QList<int>, offsets);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, searched);

    // Far from the previous row's requests.
    now += 1000000;
    const qint64 start = now;
    QSignalSpy search(&window->search, &DesktopSearch::sigSearch);
    for (int i = 0; i < texts.size(); ++i) {
        // Each request is stamped with its offset from start by moving the clock before the call.
        now = start + offsets.at(i);
        window->search.doSearch(texts.at(i));
    }

    QStringList emitted;
    // The first argument of each sigSearch emission is the text searched.
    for (const QList<QVariant> &arguments : search)
        emitted << arguments.at(0).toString();
    QCOMPARE(emitted, searched);
    // Only accepted searches are logged, one doSearch line each, so dropped and empty requests
    // leave no trace in the log.
    QStringList logged;
    for (const QString &text : searched)
        logged << "doSearch " + text;
    QCOMPARE(log->texts(), logged);
}

// Wired as the program wires them: the connection count follows the rows.
void PanelsTest::equalConnectionsShareOneRow()
{
    PhoneServiceSet shared;
    // Port 0 lets the listener take any free port; connectPhones wires it to the window and to the
    // shared connection count.
    ServerConnection listener(shared.services(), 0, testCertDir());
    connectPhones(listener, *window, shared.connections);
    const ConnectionCount &count = shared.connections;
    ClientModel &phones = window->phones;
    QSignalSpy inserted(&phones, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&phones, &QAbstractItemModel::rowsRemoved);

    // The same name and address twice make one row and one insertion, and the count follows the
    // rows, not the signals.
    emit listener.sigConnected("pixel", "192.168.1.7");
    emit listener.sigConnected("pixel", "192.168.1.7");
    QCOMPARE(phones.rowCount(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(count.load(), 1);
    emit listener.sigConnected("tablet", "192.168.1.8");
    QCOMPARE(count.load(), 2);

    // Disconnecting removes only the matching row; a second disconnect of a pair no longer present
    // removes nothing, leaving the removal count at 1.
    emit listener.sigDisConnected("pixel", "192.168.1.7");
    QCOMPARE(phones.rowCount(), 1);
    QCOMPARE(phones.index(0).data(ClientModel::NameRole).toString(), QString("tablet"));
    QCOMPARE(count.load(), 1);
    emit listener.sigDisConnected("pixel", "192.168.1.7");
    QCOMPARE(removed.count(), 1);
    emit listener.sigDisConnected("tablet", "192.168.1.8");
    QCOMPARE(phones.rowCount(), 0);
    QCOMPARE(count.load(), 0);
}

void PanelsTest::searchReplyFillsAndClearEmpties()
{
    DesktopSearch &search = window->search;
    SearchResultModel *results = search.results();
    // The reply is a JSON array of objects with a path and optional content; each becomes a row in
    // order, and a log line starting with "search done " is written.
    search.onSearchDone(R"([{"path":"/d/a.pdf","content":"one\ntwo"},{"path":"/d/b.txt"}])");
    QCOMPARE(results->rowCount(), 2);
    QCOMPARE(results->index(1).data(SearchResultModel::PathRole).toString(), QString("/d/b.txt"));
    QVERIFY(log->texts().contains("search done "));

    // A reply that is not JSON empties the results instead of keeping the previous rows.
    search.onSearchDone("not json");
    QCOMPARE(results->rowCount(), 0);

    search.onSearchDone(R"([{"path":"/d/a.pdf","content":"one"}])");
    // The spy starts after the one-row reply, so the clear is seen as a single removal.
    QSignalSpy removed(results, &QAbstractItemModel::rowsRemoved);
    search.clearSearch();
    QCOMPARE(results->rowCount(), 0);
    QCOMPARE(removed.count(), 1);
}

void PanelsTest::openFileHandsPathToDesktop()
{
    UiOpenedUrls opened;
    // An empty path opens nothing and logs nothing; a path with a space is handed on as a local
    // file URL with one log line.
    window->search.openFile("");
    window->search.openFile("/d/report 1.pdf");

    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/d/report 1.pdf")});
    QCOMPARE(log->texts(), QStringList{"request open /d/report 1.pdf"});
}

void PanelsTest::advertisingSwitch()
{
    StartSwitches &switches = window->switches;
    QSignalSpy changed(&switches, &StartSwitches::advertisingChanged);
    // Starting twice emits once; starting unpauses the advertiser and stopping pauses it again.
    switches.startAdvertising();
    QVERIFY(switches.isAdvertising());
    QVERIFY(!advertiser->paused);
    switches.startAdvertising();
    QCOMPARE(changed.count(), 1);
    switches.stopAdvertising();
    QVERIFY(!switches.property("advertising").toBool());
    QVERIFY(advertiser->paused);
    QCOMPARE(changed.count(), 2);
}

void PanelsTest::problemsKeepOneLinePerSource()
{
    ProblemList problems;
    QSignalSpy changed(&problems, &ProblemList::textsChanged);
    // Clearing a source that has no line changes nothing and emits nothing.
    problems.report("search", "");
    QCOMPARE(changed.count(), 0);

    // Each source keeps one line in the place it first took: the second media port text replaces
    // the first, and repeating the search text unchanged emits nothing, so four reports give three
    // signals.
    problems.report("media port", "Port 12004 is taken");
    problems.report("search", "Search is unavailable");
    problems.report("media port", "Port 12004 is still taken");
    problems.report("search", "Search is unavailable");
    QCOMPARE(changed.count(), 3);
    QCOMPARE(problems.property("texts").toStringList(),
             (QStringList{"Port 12004 is still taken", "Search is unavailable"}));

    // An empty text removes that source's line; the two removals bring the signal count to 5.
    problems.report("media port", "");
    QCOMPARE(problems.texts(), QStringList{"Search is unavailable"});
    problems.report("search", "");
    QCOMPARE(problems.texts(), QStringList());
    QCOMPARE(changed.count(), 5);
}

// Another program holds the media port: the window says phones cannot connect, and why.
void PanelsTest::busyMediaPortIsAProblem()
{
    QTcpServer other;
    // Port 0 makes the system pick a free port, which the listener is then told to use, so that
    // port is sure to be taken.
    QVERIFY(other.listen(QHostAddress::Any, 0));
    PhoneServiceSet shared;
    ServerConnection listener(shared.services(), other.serverPort(), testCertDir());
    connectPhones(listener, *window, shared.connections);
    // startListening returns false, and the window's problem line shows the port and the system's
    // reason.
    QVERIFY(!listener.startListening());
    QCOMPARE(window->problems.texts(),
             QStringList(QString("Phones cannot connect: port %1 is not available "
                                 "(Address already in use).")
                             .arg(other.serverPort())));
    // The window outlives this case, so its problem is cleared for later cases.
    window->problems.report("media port", "");
}

void PanelsTest::tooManyPhonesIsAProblemUntilOneGetsIn()
{
    PhoneServiceSet shared;
    ServerConnection listener(shared.services(), 0, testCertDir());
    connectPhones(listener, *window, shared.connections);
    // The limit the listener reports appears in the problem line; sigPhonesAcceptedAgain removes
    // it.
    emit listener.sigTooManyPhones(850);
    QCOMPARE(window->problems.texts(), QStringList("Too many phones connected (limit 850)"));
    emit listener.sigPhonesAcceptedAgain();
    QCOMPARE(window->problems.texts(), QStringList());
}

void PanelsTest::addressesFollowTheNetwork()
{
    ServerFacts &facts = window->facts;
    QList<QHostAddress> network{QHostAddress("127.0.0.1"), QHostAddress("192.168.1.20")};
    // The address source is replaced by a lambda over the local list, so the case decides which
    // addresses the network has; the loopback address is left out of the shown list.
    facts.setAddressSource([&network] { return network; });
    const QString port = QString::number(settings->config().mediaPort);
    // Each address is shown as the address, " : " and the configured media port.
    QCOMPARE(facts.property("lanAddresses").toStringList(), QStringList{"192.168.1.20 : " + port});

    QSignalSpy changed(&facts, &ServerFacts::lanAddressesChanged);
    // Refreshing with an unchanged list emits nothing; a changed list emits once.
    facts.refreshAddresses();
    QCOMPARE(changed.count(), 0);
    network = {QHostAddress("10.0.0.7")};
    facts.refreshAddresses();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(facts.lanAddresses(), QStringList{"10.0.0.7 : " + port});

    // The port the listener picked when the configuration says 0.
    facts.setMediaPort(40123);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(facts.lanAddresses(), QStringList{"10.0.0.7 : 40123"});
    // The port and the real address source are put back because the window is shared with later
    // cases.
    facts.setMediaPort(settings->config().mediaPort);
    facts.setAddressSource(&interfaceAddresses);
}

// No GUI application is needed here, since no window is shown.
QTEST_GUILESS_MAIN(PanelsTest)
#include "tst_panels.moc"
