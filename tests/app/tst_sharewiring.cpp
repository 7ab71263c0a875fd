#include "app/ShareWiring.h"
#include "base/Settings.h"
#include "base/ShareSaver.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "search/SearchEngineProcess.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/MessageLog.h"
#include "tests/common/TestDirs.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// A change of what is shared, wherever it comes from, as the program follows it: the
// configuration file is saved, the pictures are listed again on the cache worker's
// thread, and the search engine is launched on the new folder.
class ShareWiringTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newFolderIsSavedListedAndSearched();
    void pictureSwitchIsSavedAndRelists();
    void failedSaveIsReportedAndKeepsTheFile();

private:
    QJsonObject savedConfig() const;
    // The folders the engines were launched on, in order.
    QStringList engineFolders() const;
    QStringList listed() const { return picturePaths(*pictures->latest()); }

    std::unique_ptr<MessageLog> log;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ShareSaver> saver;
    std::unique_ptr<PictureLibrary> pictures;
    std::unique_ptr<ThumbnailCache> thumbnails;
    std::unique_ptr<QThread> cacheThread;
    std::unique_ptr<PathCacheWork> cacheWorker;
    std::unique_ptr<SearchEngineProcess> engine;
};

void ShareWiringTest::init()
{
    log = std::make_unique<MessageLog>();
    scratch = makeScratchDir();
    QVERIFY(scratch->isValid());
    ConfigContents contents = loadConfig(scratch->path());
    // Stands in for Java: notes the folder it is to index, then waits as an engine does.
    contents.server.javaPath = scratch->path() + "/";
    QVERIFY(writeFile(scratch->filePath("java"),
                      "#!/bin/sh\necho \"$4\" >> \"$0.folders\"\nexec sleep 60\n"));
    QVERIFY(QFile::setPermissions(scratch->filePath("java"), QFile::ReadOwner | QFile::ExeOwner));
    settings = std::make_unique<Settings>(contents);
    saver = std::make_unique<ShareSaver>(*settings);

    pictures = std::make_unique<PictureLibrary>();
    thumbnails = std::make_unique<ThumbnailCache>();
    cacheThread = std::make_unique<QThread>();
    cacheWorker = std::make_unique<PathCacheWork>(*pictures, settings->share());
    cacheWorker->moveToThread(cacheThread.get());
    cacheThread->start();
    SearchEngineProcess::Timing timing;
    timing.stopGraceMs = 300;
    engine = std::make_unique<SearchEngineProcess>(settings->config(), timing);
    followShare(settings->share(), *pictures, *cacheWorker, *thumbnails, *engine);
    log->clear(); // no configuration file yet
}

void ShareWiringTest::cleanup()
{
    engine->stop();
    cacheThread->quit();
    cacheThread->wait();
    engine.reset();
    cacheWorker.reset();
    cacheThread.reset();
    const QStringList warnings = log->warnings();
    log.reset();
    QCOMPARE(warnings, QStringList());
}

QJsonObject ShareWiringTest::savedConfig() const
{
    return QJsonDocument::fromJson(readFile(settings->config().configFile)).object();
}

QStringList ShareWiringTest::engineFolders() const
{
    const QString path = scratch->filePath("java.folders");
    if (!QFile::exists(path))
        return {};
    return QString::fromUtf8(readFile(path)).split('\n', Qt::SkipEmptyParts);
}

void ShareWiringTest::newFolderIsSavedListedAndSearched()
{
    const QString first = scratch->filePath("first");
    const QString second = scratch->filePath("second");
    QVERIFY(makeTree(first, {"a.png"}));
    QVERIFY(makeTree(second, {"F/b.jpg"}));
    QSignalSpy saved(saver.get(), &ShareSaver::sigSaved);
    ShareSettings &share = settings->share();

    share.setFolder(first);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.last().first().toString(), QString());
    QCOMPARE(savedConfig().value("search_folder").toString(), first);
    QTRY_COMPARE(listed(), QStringList{first + "/a.png"});
    QTRY_COMPARE(engineFolders(), QStringList{first});

    share.setFolder(second);
    QCOMPARE(savedConfig().value("search_folder").toString(), second);
    QTRY_COMPARE(listed(), QStringList{second + "/F/b.jpg"});
    QTRY_COMPARE(engineFolders(), (QStringList{first, second}));

    // The folder in force again: nothing is saved, listed or launched.
    QVERIFY(QFile::remove(settings->config().configFile));
    const auto before = pictures->latest();
    share.setFolder(second);
    QCOMPARE(saved.count(), 2);
    QVERIFY(!QFile::exists(settings->config().configFile));
    QTest::qWait(50);
    QCOMPARE(pictures->latest(), before);
    QCOMPARE(engineFolders(), (QStringList{first, second}));
}

// Thumbnails made while the switch stood otherwise go; the list follows the switch.
void ShareWiringTest::pictureSwitchIsSavedAndRelists()
{
    const QString folder = scratch->filePath("pictures");
    QVERIFY(makeTree(folder, {"a.png@1", "b.heic@2"}));
    ShareSettings &share = settings->share();
    share.setFolder(folder);
    QTRY_COMPARE(listed(), QStringList{folder + "/a.png"});
    const ThumbnailKey made{folder + "/b.heic", 1, 1};
    thumbnails->insert(made, QByteArray()); // left empty while HEIC was not shared

    share.setModernPictures(true);
    QCOMPARE(savedConfig().value("modern_pictures"), QJsonValue(true));
    QByteArray bytes;
    QVERIFY(!thumbnails->lookup(made, bytes));
    QTRY_COMPARE(listed(), (QStringList{folder + "/b.heic", folder + "/a.png"}));

    share.setModernPictures(false);
    QCOMPARE(savedConfig().value("modern_pictures"), QJsonValue(false));
    QTRY_COMPARE(listed(), QStringList{folder + "/a.png"});
    QCOMPARE(engineFolders(), QStringList{folder}); // the engine indexes documents alone
}

// The change is in force all the same, and the next save keeps it; the user learns why
// it was not saved.
void ShareWiringTest::failedSaveIsReportedAndKeepsTheFile()
{
    QVERIFY(settings->save());
    const QString configPath = settings->config().configFile;
    const QByteArray before = readFile(configPath);
    QSignalSpy saved(saver.get(), &ShareSaver::sigSaved);
    {
        const FileSizeLimit full(16);
        settings->share().setModernPictures(true);
    }
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.last().first().toString(),
             "Cannot write the settings file " + configPath + ": File too large");
    QCOMPARE(readFile(configPath), before);
    QCOMPARE(log->warnings().size(), 1);
    log->clear();

    settings->share().setFolder(scratch->filePath("saved"));
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.last().first().toString(), QString());
    QCOMPARE(savedConfig().value("search_folder").toString(), scratch->filePath("saved"));
    QCOMPARE(savedConfig().value("modern_pictures"), QJsonValue(true));
}

QTEST_GUILESS_MAIN(ShareWiringTest)
#include "tst_sharewiring.moc"
