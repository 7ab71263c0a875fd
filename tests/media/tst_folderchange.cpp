#include "app/Settings.h"
#include "media/FolderChange.h"
#include "media/PathCache.h"
#include "media/PathCacheWork.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/TestDirs.h"

#include <QDateTime>
#include <QtTest>

// When the shared path cache is rebuilt, observed through its globals.
class FolderChangeTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void changeDetection_data();
    void changeDetection();
    void futureDatedFolderRebuildsEveryTime();
    void folderBackWithOldTimes_data();
    void folderBackWithOldTimes();
    void searchFolderReplaced_data();
    void searchFolderReplaced();
    void backgroundLoad();

private:
    static QStringList cachedPaths();
};

// A load time after every fixture date, so that a rebuild shows as a new load time.
static const qint64 loadedAt = (fixtureBaseSeconds + 100) * 1000;

void FolderChangeTest::init()
{
    resetSettings();
    pathCache.clear();
    pathCacheRoot.clear();
    pathCacheLoadTime = 0;
    pathCacheFolders = EnteredFolders();
}

QStringList FolderChangeTest::cachedPaths()
{
    QStringList out;
    getPathCache(out);
    return out;
}

void FolderChangeTest::changeDetection_data()
{
    // After the first build, picture is written (its own time set far ahead) and, unless
    // empty, folder is dated after the build, as adding an entry to it would.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("rebuilt");

    QTest::newRow("new picture in the root") << "F"
                                             << "F/new.png" << true;
    QTest::newRow("new picture in a sub-folder") << "F/s"
                                                 << "F/s/new.png" << true;
    QTest::newRow("new picture two levels down") << "F/s/t"
                                                 << "F/s/t/new.png" << true;
    QTest::newRow("picture overwritten") << ""
                                         << "F/s/b.png" << false;
    QTest::newRow("hidden folder changed") << "F/.h"
                                           << "F/.h/new.png" << false;
    QTest::newRow("folder ending with a dot changed") << "F/x."
                                                      << "F/x./new.png" << false;
}

void FolderChangeTest::changeDetection()
{
    QFETCH(QString, folder);
    QFETCH(QString, picture);
    QFETCH(bool, rebuilt);
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"F/a.png@1", "F/s/b.png@2", "F/s/t/", "F/.h/", "F/x./"}));
    const QString root = dir->filePath("F");
    storeSearchFolder(root);
    QCOMPARE(cachedPaths(), underFolder(dir->path(), {"F/a.png", "F/s/b.png"}));
    pathCacheLoadTime = loadedAt;

    QVERIFY(writeFile(dir->filePath(picture), "changed"));
    QVERIFY(setModifiedMs(dir->filePath(picture), QDateTime::currentMSecsSinceEpoch() + 3600000));
    if (!folder.isEmpty())
        QVERIFY(setModifiedMs(dir->filePath(folder), loadedAt + 1000));
    if (rebuilt) {
        QTest::ignoreMessage(QtDebugMsg, qPrintable("checkFolderChange: found path change " +
                                                    dir->filePath(folder)));
        QTest::ignoreMessage(QtDebugMsg, "checkFolderChange: need reload path");
        QTest::ignoreMessage(QtDebugMsg, qPrintable("loadPathCache start: " + root));
        QTest::ignoreMessage(QtDebugMsg, "loadPathCache done: 3");
    }

    const QStringList paths = cachedPaths();
    QCOMPARE(pathCacheLoadTime != loadedAt, rebuilt);
    QVERIFY(paths.contains(dir->filePath("F/a.png")));
    QCOMPARE(paths.contains(dir->filePath(picture)), rebuilt || picture == "F/s/b.png");
}

void FolderChangeTest::futureDatedFolderRebuildsEveryTime()
{
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"F/a.png", "F/s/b.png"}));
    QVERIFY(setModifiedMs(dir->filePath("F/s"), QDateTime::currentMSecsSinceEpoch() + 86400000));
    storeSearchFolder(dir->filePath("F"));
    const QStringList expected = underFolder(dir->path(), {"F/a.png", "F/s/b.png"});

    for (int round = 0; round < 3; ++round) {
        pathCache.append("left from the previous build");
        QCOMPARE(cachedPaths(), expected);
    }
}

// The shared folder, or a folder in it, goes away and comes back as it was (a drive
// unplugged and plugged in again, a network share remounted): its times are older
// than the last build, yet the next request finds its pictures again.
void FolderChangeTest::folderBackWithOldTimes_data()
{
    QTest::addColumn<QString>("folder");  // what goes away, relative to the scratch folder
    QTest::addColumn<bool>("mountPoint"); // an empty folder stays in its place meanwhile
    QTest::addColumn<bool>("sameFolder"); // put back itself, or made again

    QTest::newRow("shared folder moved away and back") << "F" << false << true;
    QTest::newRow("shared folder made again") << "F" << false << false;
    QTest::newRow("shared drive mounted again") << "F" << true << true;
    QTest::newRow("drive in the shared folder mounted again") << "F/s" << true << true;
}

void FolderChangeTest::folderBackWithOldTimes()
{
    QFETCH(QString, folder);
    QFETCH(bool, mountPoint);
    QFETCH(bool, sameFolder);
    auto dir = makeScratchDir();
    const QStringList tree{"F/a.png@2", "F/s/b.png@1"};
    QVERIFY(makeTree(dir->path(), tree));
    storeSearchFolder(dir->filePath("F"));
    const QStringList all = underFolder(dir->path(), {"F/a.png", "F/s/b.png"});
    QCOMPARE(cachedPaths(), all);

    const QString gone = dir->filePath(folder);
    const QString away = dir->filePath("away");
    QVERIFY(QDir().rename(gone, away));
    if (mountPoint)
        QVERIFY(makeTree(dir->path(), {folder + "/"}));
    if (QFileInfo::exists(dir->filePath("F"))) // every time is old again
        QVERIFY(setModifiedMs(dir->filePath("F"), fixtureBaseSeconds * 1000));
    pathCacheLoadTime = loadedAt;
    QVERIFY(!cachedPaths().contains(all[1]));

    if (mountPoint)
        QVERIFY(QDir(gone).removeRecursively());
    if (sameFolder)
        QVERIFY(QDir().rename(away, gone));
    QVERIFY(makeTree(dir->path(), tree));
    QCOMPARE(cachedPaths(), all);
}

void FolderChangeTest::searchFolderReplaced_data()
{
    QTest::addColumn<QString>("folder"); // relative to the scratch folder; "<empty>" for ""
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("another folder") << "G" << QStringList{"G/g.png"};
    QTest::newRow("empty") << "<empty>" << QStringList{};
    QTest::newRow("missing") << "missing" << QStringList{};
    QTest::newRow("a file") << "F/a.png" << QStringList{};
}

void FolderChangeTest::searchFolderReplaced()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"F/a.png", "G/g.png"}));
    storeSearchFolder(dir->filePath("F"));
    QCOMPARE(cachedPaths(), QStringList{dir->filePath("F/a.png")});

    storeSearchFolder(folder == "<empty>" ? QString() : dir->filePath(folder));
    QStringList out{"kept"};
    getPathCache(out);
    QCOMPARE(out, QStringList{"kept"} + underFolder(dir->path(), expected));
    QCOMPARE(pathCacheRoot, searchFolder());

    // Built for this folder now, the cache stays as it is.
    pathCacheLoadTime = loadedAt;
    QCOMPARE(cachedPaths(), underFolder(dir->path(), expected));
    QCOMPARE(pathCacheLoadTime, loadedAt);
}

void FolderChangeTest::backgroundLoad()
{
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"F/a.png", "G/g.png"}));
    PathCacheWork work;
    QCOMPARE(work.metaObject()->className(), "PathCacheWork");

    storeSearchFolder(dir->filePath("F"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(QMetaObject::invokeMethod(&work, "loadCache"));
    QCOMPARE(pathCache, QStringList{dir->filePath("F/a.png")});
    QCOMPARE(pathCacheRoot, dir->filePath("F"));
    QVERIFY(pathCacheLoadTime >= before);

    // Same folder: nothing is done, even though the folder is newer than the cache.
    pathCacheLoadTime = 0;
    pathCache.append("marker");
    QVERIFY(QMetaObject::invokeMethod(&work, "loadCache"));
    QCOMPARE(pathCache, (QStringList{dir->filePath("F/a.png"), "marker"}));
    QCOMPARE(pathCacheLoadTime, Q_INT64_C(0));

    storeSearchFolder(dir->filePath("G"));
    QVERIFY(QMetaObject::invokeMethod(&work, "loadCache"));
    QCOMPARE(pathCache, QStringList{dir->filePath("G/g.png")});
    QCOMPARE(pathCacheRoot, dir->filePath("G"));
}

QTEST_GUILESS_MAIN(FolderChangeTest)
#include "tst_folderchange.moc"
