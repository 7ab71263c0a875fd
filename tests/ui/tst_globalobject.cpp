/*
 * Tests MyGlobalObject, which carries settings, search, the client list, problem lines and LAN
 * addresses to the window through Qt properties and signals. All tests share one object, built in
 * initTestCase from scratch settings whose white list holds a password. init clears the
 * MessageLog, and cleanup checks that no logged text contains that password. Time is injected
 * through setClock, which reads the member now, so spacing rules are tested without waiting.
 * Several tests wire the object to listeners and picture caches as the program does. Teardown runs
 * in reverse order of construction.
 */
#include "app/PhoneWiring.h"
#include "app/PictureWiring.h"
#include "base/Settings.h"
#include "client/ConnectionCount.h"
#include "client/ServerConnection.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneServiceSet.h"
#include "tests/common/TestDirs.h"
#include "tests/common/UiOpenedUrls.h"
#include "tests/common/UiSettings.h"
#include "ui/LanAddresses.h"
#include "ui/MyGlobalObject.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QtTest>

class GlobalObjectTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void searchFolderChanges();
    void modernPicturesSwitch();
    void searchStatusShowsTheEngineState();
    void counterSignalsChangesOnly();
    void readOnlyPropertiesIgnoreWrites_data();
    void readOnlyPropertiesIgnoreWrites();
    void searchesAreSpacedApart_data();
    void searchesAreSpacedApart();
    void equalConnectionsShareOneRow();
    void searchReplyFillsAndClearEmpties();
    void openFileHandsPathToDesktop();
    void advertisingSwitch();
    void problemsKeepOneLinePerSource();
    void folderThatCannotBeSavedIsAProblem();
    void busyMediaPortIsAProblem();
    void tooManyPhonesIsAProblemUntilOneGetsIn();
    void addressesFollowTheNetwork();

private:
    // Reads the settings file back from disk and returns its search_folder value, or an empty
    // string when the content is not a JSON object.
    QString configuredFolder() const;

    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AdvertisingThread> advertiser;
    // Owns the object under test; object is the plain pointer that the tests use.
    std::unique_ptr<MyGlobalObject> owned;
    QString configPath;
    MyGlobalObject *object = nullptr;
    std::unique_ptr<MessageLog> log;
    // Milliseconds returned by the object's injected clock; tests assign it rather than sleep.
    qint64 now = 0;
};

void GlobalObjectTest::initTestCase()
{
    // Installed here, after the test framework's own handler, which it forwards warnings to.
    log = std::make_unique<MessageLog>();
    scratch = makeScratchDir();
    QVERIFY(scratch->isValid());
    settings = std::make_unique<Settings>(uiTestConfig(scratch->path()));
    settings->whiteList().setAccounts({{"anna", "secret-pass-9"}});
    configPath = settings->config().configFile;
    log->clear(); // no configuration file yet

    advertiser = std::make_unique<AdvertisingThread>(settings->config());
    owned = std::make_unique<MyGlobalObject>(*settings, *advertiser);
    object = owned.get();
    QCOMPARE(object->property("searchFolder").toString(), QString());
    QCOMPARE(object->property("counter").toInt(), 0);
    QVERIFY(!object->isAdvertising());
    // From here on the object's clock reads now, so searchesAreSpacedApart decides the time of
    // each request.
    object->setClock([this] { return now; });
}

void GlobalObjectTest::cleanupTestCase()
{
    // Advertising is stopped while the object still exists, and the object is destroyed before the
    // advertiser and settings it was constructed with.
    object->stopAdvertising();
    owned.reset();
    advertiser.reset();
    settings.reset();
    log.reset();
}

void GlobalObjectTest::init()
{
    log->clear();
}

// White-list passwords never reach the log.
void GlobalObjectTest::cleanup()
{
    // Runs after every test function and checks every text logged during that test.
    for (const QString &text : log->texts())
        QVERIFY2(!text.contains("secret-pass-9"), qPrintable(text));
}

QString GlobalObjectTest::configuredFolder() const
{
    const QJsonObject config = QJsonDocument::fromJson(readFile(configPath)).object();
    return config.value("search_folder").toString();
}

// Every new folder is stored and announced; the search engine follows the announcement.
void GlobalObjectTest::searchFolderChanges()
{
    QSignalSpy changed(object, &MyGlobalObject::searchFolderChanged);
    const QString first = scratch->filePath("first");
    const QString second = scratch->filePath("second");

    object->setSearchFolder(first);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(object->property("searchFolder").toString(), first);
    QCOMPARE(settings->share().folder(), first);
    QCOMPARE(configuredFolder(), first);
    QVERIFY(readFile(configPath).contains("secret-pass-9")); // the white list is kept
    QVERIFY(log->texts().contains("setSearchFolder " + first));

    // With the file deleted, setting the same folder again emits nothing and writes no file, so an
    // unchanged value is never saved.
    QVERIFY(QFile::remove(configPath));
    object->setSearchFolder(first);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!QFile::exists(configPath));

    // A write through the Qt property takes the same path as the setter: signal, settings and
    // file.
    object->setProperty("searchFolder", second);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(object->property("searchFolder").toString(), second);
    QCOMPARE(configuredFolder(), second);

    // A URL that is not a local file is refused with a warning, and the folder and signal count
    // stay as they were.
    object->doBrowse(QUrl("https://example.org/shared"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(object->property("searchFolder").toString(), second);
    QCOMPARE(log->warnings(),
             QStringList{"doBrowse: not a local folder https://example.org/shared"});

    // A local-file URL is accepted like setSearchFolder, so the count reaches 3 and the file holds
    // first again.
    object->doBrowse(QUrl::fromLocalFile(first));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(configuredFolder(), first);
}

// The switch is saved, and the picture list and the thumbnails follow it, wired as the
// program wires them: the list is rebuilt on the cache worker's thread.
void GlobalObjectTest::modernPicturesSwitch()
{
    const QString folder = scratch->filePath("pictures");
    QVERIFY(makeTree(folder, {"a.png@1", "b.heic@2"}));
    ShareSettings &share = settings->share();
    share.setFolder(folder);
    QThread cacheThread;
    PictureLibrary pictures;
    PathCacheWork cacheWorker(pictures, share);
    cacheWorker.moveToThread(&cacheThread);
    cacheThread.start();
    // Declared after the worker and library, so on scope exit the thread is quit and joined before
    // the worker it runs is destroyed.
    const auto stop = qScopeGuard([&cacheThread] {
        cacheThread.quit();
        cacheThread.wait();
    });
    ThumbnailCache thumbnails;
    connectPictureSwitch(share, pictures, cacheWorker, thumbnails);
    const auto cached = [&pictures] { return picturePaths(*pictures.latest()); };
    // Blocks until loadCache has finished on the worker thread, so the first listing is complete
    // before it is compared.
    QVERIFY(QMetaObject::invokeMethod(&cacheWorker, "loadCache", Qt::BlockingQueuedConnection));
    // With modern pictures off, only the PNG is listed and the HEIC file is left out.
    QCOMPARE(cached(), QStringList{folder + "/a.png"});
    const ThumbnailKey made{folder + "/b.heic", 1, 1};
    thumbnails.insert(made, QByteArray()); // left empty while HEIC was not shared
    QSignalSpy changed(object, &MyGlobalObject::modernPicturesChanged);

    QVERIFY(object->setProperty("modernPictures", true));
    QCOMPARE(changed.count(), 1);
    QVERIFY(share.modernPictures());
    const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath)).object();
    QCOMPARE(saved.value("modern_pictures"), QJsonValue(true));
    QByteArray bytes;
    // Turning the switch on drops the cached thumbnail of the HEIC file, so it is made again.
    QVERIFY(!thumbnails.lookup(made, bytes));
    // The list is rebuilt on the worker thread, so the test polls until the HEIC file appears.
    QTRY_COMPARE(cached(), (QStringList{folder + "/b.heic", folder + "/a.png"}));

    // Setting the value it already has emits nothing; turning it off emits once and removes the
    // HEIC file from the list again.
    object->setModernPictures(true);
    QCOMPARE(changed.count(), 1);
    object->setModernPictures(false);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!object->property("modernPictures").toBool());
    QTRY_COMPARE(cached(), QStringList{folder + "/a.png"});
}

void GlobalObjectTest::searchStatusShowsTheEngineState()
{
    QSignalSpy changed(object, &MyGlobalObject::searchStatusChanged);
    QCOMPARE(object->property("searchStatus").toString(), QString());
    QCOMPARE(object->property("searchUnavailable").toBool(), false);

    object->setSearchStatus("Indexing 1,234 of 5,000 documents", false);
    // The identical second call emits nothing, so the count stays at 1.
    object->setSearchStatus("Indexing 1,234 of 5,000 documents", false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(object->property("searchStatus").toString(),
             QString("Indexing 1,234 of 5,000 documents"));

    const QString unavailable = "Document search unavailable: Java not found at /opt/jdk/java";
    object->setSearchStatus(unavailable, true);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(object->property("searchStatus").toString(), unavailable);
    QCOMPARE(object->property("searchUnavailable").toBool(), true);
    // searchStatus is read-only as a property: setProperty fails and the text set by
    // setSearchStatus remains.
    QVERIFY(!object->setProperty("searchStatus", "written by the window"));
    QCOMPARE(object->property("searchStatus").toString(), unavailable);

    // An empty status counts as a change and also clears the unavailable flag.
    object->setSearchStatus("", false);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(object->property("searchUnavailable").toBool(), false);
}

void GlobalObjectTest::counterSignalsChangesOnly()
{
    QSignalSpy changed(object, &MyGlobalObject::counterChanged);
    // Each of the three calls is logged, but only real changes emit: 0 to 5, then 5 to 0, which
    // gives 2 signals.
    object->setProperty("counter", 5);
    object->setCounter(5);
    object->setCounter(0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(object->property("counter").toInt(), 0);
    QCOMPARE(log->texts(), (QStringList{"setCounter 5", "setCounter 5", "setCounter 0"}));
}

void GlobalObjectTest::readOnlyPropertiesIgnoreWrites_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QVariant>("written");
    // The expected values come from the same settings object that the shared MyGlobalObject reads.
    const ServerConfig &config = settings->config();

    QTest::newRow("discoveryAddress") << QByteArray("discoveryAddress")
                                      << QVariant(config.discoveryAddress) << QVariant("10.1.1.1");
    QTest::newRow("discoveryPort")
        << QByteArray("discoveryPort") << QVariant(config.discoveryPort) << QVariant(1);
    QTest::newRow("mediaPort") << QByteArray("mediaPort") << QVariant(config.mediaPort)
                               << QVariant(2);
    // The server name comes from the operating system's product name rather than from the
    // configuration.
    QTest::newRow("serverName") << QByteArray("serverName")
                                << QVariant(QSysInfo::prettyProductName()) << QVariant("box");
    QTest::newRow("serverID") << QByteArray("serverID") << QVariant(config.deviceId)
                              << QVariant("id");
}

void GlobalObjectTest::readOnlyPropertiesIgnoreWrites()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);
    QFETCH(QVariant, written);

    // A non-empty device id makes the serverID row compare a real value rather than empty with
    // empty.
    QVERIFY(!settings->config().deviceId.isEmpty());
    const QMetaObject *meta = object->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(name));
    QVERIFY(property.hasNotifySignal());
    QSignalSpy notified(object, property.notifySignal());

    QCOMPARE(object->property(name), expected);
    // setProperty succeeds, so each property is declared writable, yet the value stays and no
    // notification fires.
    QVERIFY(object->setProperty(name, written));
    QCOMPARE(object->property(name), expected);
    QCOMPARE(notified.count(), 0);
}

void GlobalObjectTest::searchesAreSpacedApart_data()
{
    QTest::addColumn<QList<int>>("offsets"); // ms after the first request
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("searched");

    // Rule checked by these rows: a search is emitted only when it comes at least 1000 ms after
    // the last emitted one, and dropped or empty requests do not move that mark.
    QTest::newRow("second within a second dropped")
        << QList<int>{0, 300} << QStringList{"a", "b"} << QStringList{"a"};
    QTest::newRow("1000 ms after the accepted one")
        << QList<int>{0, 300, 1000} << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
    QTest::newRow("999 ms is too early")
        << QList<int>{0, 999} << QStringList{"a", "b"} << QStringList{"a"};
    // Worked case: a at 0 is emitted, b at 600 and c at 900 are dropped, and d at 1000 is exactly
    // 1000 ms after a, so it is emitted.
    QTest::newRow("dropped requests do not restart the wait")
        << QList<int>{0, 600, 900, 1000} << QStringList{"a", "b", "c", "d"}
        << QStringList{"a", "d"};
    QTest::newRow("same text repeated")
        << QList<int>{0, 10, 2000} << QStringList{"a", "a", "a"} << QStringList{"a", "a"};
    // The empty text at 0 is ignored, so b at 100 is the first emitted search.
    QTest::newRow("empty text ignored and not counted")
        << QList<int>{0, 100} << QStringList{"", "b"} << QStringList{"b"};
}

void GlobalObjectTest::searchesAreSpacedApart()
{
    QFETCH(QList<int>, offsets);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, searched);

    // Far from the previous row's requests.
    now += 1000000;
    const qint64 start = now;
    QSignalSpy search(object, &MyGlobalObject::sigSearch);
    for (int i = 0; i < texts.size(); ++i) {
        // The clock is moved before each request, so the object sees the row's offsets from start.
        now = start + offsets.at(i);
        object->doSearch(texts.at(i));
    }

    QStringList emitted;
    for (const QList<QVariant> &arguments : search)
        emitted << arguments.at(0).toString();
    QCOMPARE(emitted, searched);
    QStringList logged;
    // Only the emitted searches are logged, one "doSearch" line each, and dropped requests leave
    // no trace.
    for (const QString &text : searched)
        logged << "doSearch " + text;
    QCOMPARE(log->texts(), logged);
}

// Wired as the program wires them: the connection count follows the rows.
void GlobalObjectTest::equalConnectionsShareOneRow()
{
    PhoneServiceSet shared;
    ServerConnection listener(shared.services(), 0, testCertDir());
    // Links the listener's signals to the object and to the shared connection count; the tests
    // emit those signals directly without listening.
    connectPhones(listener, *object, shared.connections);
    const ConnectionCount &count = shared.connections;
    ClientModel *clients = object->clientModel();
    QSignalSpy inserted(clients, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(clients, &QAbstractItemModel::rowsRemoved);

    emit listener.sigConnected("pixel", "192.168.1.7");
    // A second connection with the same name and address adds no row and is not counted again.
    emit listener.sigConnected("pixel", "192.168.1.7");
    QCOMPARE(clients->rowCount(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(count.load(), 1);
    emit listener.sigConnected("tablet", "192.168.1.8");
    QCOMPARE(count.load(), 2);

    // Disconnecting pixel leaves tablet as the only row, and the count falls to 1.
    emit listener.sigDisConnected("pixel", "192.168.1.7");
    QCOMPARE(clients->rowCount(), 1);
    QCOMPARE(clients->index(0).data(ClientModel::NameRole).toString(), QString("tablet"));
    QCOMPARE(count.load(), 1);
    // Repeating the disconnect finds no row, so exactly one removal has been announced.
    emit listener.sigDisConnected("pixel", "192.168.1.7");
    QCOMPARE(removed.count(), 1);
    emit listener.sigDisConnected("tablet", "192.168.1.8");
    QCOMPARE(clients->rowCount(), 0);
    QCOMPARE(count.load(), 0);
}

void GlobalObjectTest::searchReplyFillsAndClearEmpties()
{
    SearchResultModel *results = object->searchResultModel();
    // The reply is a JSON array of hits; the second hit has no content and still makes a row.
    object->onSearchDone(R"([{"path":"/d/a.pdf","content":"one\ntwo"},{"path":"/d/b.txt"}])");
    QCOMPARE(results->rowCount(), 2);
    QCOMPARE(results->index(1).data(SearchResultModel::PathRole).toString(), QString("/d/b.txt"));
    QVERIFY(log->texts().contains("search done "));

    // An unparseable reply empties the list.
    object->onSearchDone("not json");
    QCOMPARE(results->rowCount(), 0);

    object->onSearchDone(R"([{"path":"/d/a.pdf","content":"one"}])");
    QSignalSpy removed(results, &QAbstractItemModel::rowsRemoved);
    // clearSearch removes every row in a single announced removal.
    object->clearSearch();
    QCOMPARE(results->rowCount(), 0);
    QCOMPARE(removed.count(), 1);
}

void GlobalObjectTest::openFileHandsPathToDesktop()
{
    UiOpenedUrls opened;
    // An empty path opens nothing and logs nothing.
    object->openFile("");
    object->openFile("/d/report 1.pdf");

    // UiOpenedUrls records what was handed to the desktop; the path with a space arrives as a
    // local-file URL.
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/d/report 1.pdf")});
    QCOMPARE(log->texts(), QStringList{"request open /d/report 1.pdf"});
}

void GlobalObjectTest::advertisingSwitch()
{
    object->startAdvertising();
    QVERIFY(object->isAdvertising());
    object->stopAdvertising();
    QVERIFY(!object->isAdvertising());
}

void GlobalObjectTest::problemsKeepOneLinePerSource()
{
    QSignalSpy changed(object, &MyGlobalObject::problemsChanged);
    // Clearing a source that has no line changes nothing, so nothing is emitted.
    object->reportProblem("search", "");
    QCOMPARE(changed.count(), 0);

    object->reportProblem("media port", "Port 12004 is taken");
    object->reportProblem("search", "Search is unavailable");
    object->reportProblem("media port", "Port 12004 is still taken");
    object->reportProblem("search", "Search is unavailable");
    // Each source keeps one line that newer text replaces: media port, search, then the media port
    // update emit, while the identical repeat for search does not, which gives 3.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(object->property("problems").toStringList(),
             (QStringList{"Port 12004 is still taken", "Search is unavailable"}));

    object->reportProblem("media port", "");
    QCOMPARE(object->problems(), QStringList{"Search is unavailable"});
    object->reportProblem("search", "");
    QCOMPARE(object->problems(), QStringList());
    // Each of the two clears emits, which brings the count to 5.
    QCOMPARE(changed.count(), 5);
}

// Another program holds the media port: the window says phones cannot connect, and why.
void GlobalObjectTest::busyMediaPortIsAProblem()
{
    QTcpServer other;
    // Port 0 lets the system choose a free port, which this server then holds for the listener to
    // collide with.
    QVERIFY(other.listen(QHostAddress::Any, 0));
    PhoneServiceSet shared;
    ServerConnection listener(shared.services(), other.serverPort(), testCertDir());
    connectPhones(listener, *object, shared.connections);
    // Listening fails, and the problem line names the port and the system's error text.
    QVERIFY(!listener.startListening());
    QCOMPARE(object->problems(),
             QStringList(QString("Phones cannot connect: port %1 is not available "
                                 "(Address already in use).")
                             .arg(other.serverPort())));
    // Cleared here because the object, and with it its problem list, outlives this test.
    object->reportProblem("media port", "");
}

void GlobalObjectTest::tooManyPhonesIsAProblemUntilOneGetsIn()
{
    PhoneServiceSet shared;
    ServerConnection listener(shared.services(), 0, testCertDir());
    connectPhones(listener, *object, shared.connections);
    // The limit is part of the problem text, and the accepted-again signal clears the line.
    emit listener.sigTooManyPhones(850);
    QCOMPARE(object->problems(), QStringList("Too many phones connected (limit 850)"));
    emit listener.sigPhonesAcceptedAgain();
    QCOMPARE(object->problems(), QStringList());
}

void GlobalObjectTest::folderThatCannotBeSavedIsAProblem()
{
    const QByteArray before = readFile(configPath);
    const QString folder = scratch->filePath("unsaved");
    {
        // While full is alive, saving the settings file fails with "File too large": the file
        // keeps its old bytes, one warning is logged and a problem line appears.
        const FileSizeLimit full(16);
        object->setSearchFolder(folder);
    }
    QCOMPARE(readFile(configPath), before);
    QCOMPARE(object->problems(),
             QStringList{"Cannot write the settings file " + configPath + ": File too large"});
    QCOMPARE(log->warnings().size(), 1);

    // The next successful save removes the problem and stores the new folder.
    object->setSearchFolder(scratch->filePath("saved"));
    QCOMPARE(object->problems(), QStringList());
    QCOMPARE(configuredFolder(), scratch->filePath("saved"));
}

void GlobalObjectTest::addressesFollowTheNetwork()
{
    QList<QHostAddress> network{QHostAddress("127.0.0.1"), QHostAddress("192.168.1.20")};
    // The injected address source replaces the machine's interfaces; the loopback address is not
    // listed, and each address is shown with the media port.
    object->setAddressSource([&network] { return network; });
    const QString port = QString::number(settings->config().mediaPort);
    QCOMPARE(object->property("lanAddresses").toStringList(),
             QStringList{"192.168.1.20 : " + port});

    QSignalSpy changed(object, &MyGlobalObject::lanAddressesChanged);
    // Refreshing with the same network emits nothing; only a changed list emits.
    object->refreshAddresses();
    QCOMPARE(changed.count(), 0);
    network = {QHostAddress("10.0.0.7")};
    object->refreshAddresses();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(object->lanAddresses(), QStringList{"10.0.0.7 : " + port});
    // Restores the real interface source, since later tests share this object.
    object->setAddressSource(&interfaceAddresses);
}

QTEST_GUILESS_MAIN(GlobalObjectTest)
#include "tst_globalobject.moc"
