#include "base/ShareSettings.h"
#include "media/FolderReader.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/TestDirs.h"

#include <QDateTime>
#include <QtTest>

// When the picture list is walked again, and that phones always get what the folders
// hold: changes are found by looking at the folders the last walk went through.
class FolderChangeTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void changes_data();
    void changes();
    void changeWhileWalking();
    void futureDatedFolderRebuildsEveryTime();
    void folderBackWithOldTimes_data();
    void folderBackWithOldTimes();
    void searchFolderReplaced_data();
    void searchFolderReplaced();
    void backgroundLoad();

private:
    bool apply(const QString &step);

    std::unique_ptr<QTemporaryDir> dir;
};

void FolderChangeTest::init()
{
    dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"F/a.png@1", "F/s/b.png@2", "F/s/t/", "F/u/c.png@3", "F/.h/",
                                   "F/x./", "O/o.png", "F/l -> ../O", "F/m -> ../P"}));
}

// One change to the tree: "add PATH" (a picture, with any folders it needs), "write
// PATH" (new content, same name), "remove PATH", "rename PATH NEW", "mkdir PATH",
// "link PATH TARGET"; paths relative to the scratch folder.
bool FolderChangeTest::apply(const QString &step)
{
    const QStringList words = step.split(' ');
    const QString path = dir->filePath(words.value(1));
    const QString other = dir->filePath(words.value(2));
    const QString &op = words[0];
    if (op == "add")
        return QDir().mkpath(QFileInfo(path).path()) && writeFile(path, "new");
    if (op == "write")
        return writeFile(path, "changed");
    if (op == "remove")
        return QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (op == "rename")
        return QDir().rename(path, other);
    if (op == "mkdir")
        return QDir().mkpath(path);
    if (op == "link")
        return QFile::link(words.value(2), path);
    return false;
}

void FolderChangeTest::changes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("found");

    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("new picture") << QStringList{"add F/s/new.png"} << true;
    QTest::newRow("new picture in the shared folder") << QStringList{"add F/new.png"} << true;
    QTest::newRow("picture removed") << QStringList{"remove F/s/b.png"} << true;
    QTest::newRow("picture renamed") << QStringList{"rename F/s/b.png F/s/d.png"} << true;
    QTest::newRow("picture overwritten") << QStringList{"write F/s/b.png"} << false;
    QTest::newRow("new folder") << QStringList{"mkdir F/s/new"} << true;
    QTest::newRow("new folder deep down") << QStringList{"add F/s/t/u/v/new.png"} << true;
    QTest::newRow("folder removed") << QStringList{"remove F/s/t"} << true;
    QTest::newRow("folder renamed") << QStringList{"rename F/u F/v"} << true;
    QTest::newRow("new link to a folder") << QStringList{"link F/s/w ../u"} << true;
    // Neither changes the folder holding the link.
    QTest::newRow("link leads to another folder")
        << QStringList{"rename O O2", "add O/p.png"} << true;
    QTest::newRow("broken link leads to a folder") << QStringList{"add P/p.png"} << true;
    QTest::newRow("change in a hidden folder") << QStringList{"add F/.h/new.png"} << false;
    QTest::newRow("change in a folder ending with a dot")
        << QStringList{"add F/x./new.png"} << false;
}

void FolderChangeTest::changes()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, found);
    const QString root = dir->filePath("F");
    PictureLibrary library;
    const auto before = library.pictures(root);
    QCOMPARE(picturePaths(*before),
             underFolder(dir->path(), {"F/a.png", "F/l/o.png", "F/s/b.png", "F/u/c.png"}));

    for (const QString &step : steps)
        QVERIFY2(apply(step), qPrintable(step));
    const auto after = library.pictures(root);
    QCOMPARE(after != before, found);
    QCOMPARE(picturePaths(*after), walkedPaths(root));
}

// A picture added to a folder the walk has just read is found by the next request.
void FolderChangeTest::changeWhileWalking()
{
    const QString root = dir->filePath("F");
    const QString late = dir->filePath("F/s/late.png");
    PictureLibrary library(
        [&](const QByteArray &folder, const NameFilter &files, FolderListing &listing) {
            FolderReader::read(folder, files, listing);
            if (folder.endsWith("/F/s") && !QFile::exists(late))
                writeFile(late, "late");
        });
    QVERIFY(!picturePaths(*library.pictures(root)).contains(late));
    QVERIFY(picturePaths(*library.pictures(root)).contains(late));
}

void FolderChangeTest::futureDatedFolderRebuildsEveryTime()
{
    QVERIFY(setModifiedMs(dir->filePath("F/s"), QDateTime::currentMSecsSinceEpoch() + 86400000));
    const QString root = dir->filePath("F");
    PictureLibrary library;
    auto last = library.pictures(root);
    for (int round = 0; round < 3; ++round) {
        const auto next = library.pictures(root);
        QVERIFY(next != last);
        QCOMPARE(picturePaths(*next), picturePaths(*last));
        last = next;
    }
}

// The shared folder, or a folder in it, goes away and comes back as it was (a drive
// unplugged and plugged in again, a network share remounted): its times are older
// than the last walk, yet the next request finds its pictures again.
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
    const QString root = dir->filePath("F");
    const QStringList tree{"F/a.png@2", "F/s/b.png@1"};
    QVERIFY(QDir(root).removeRecursively());
    QVERIFY(makeTree(dir->path(), tree));
    const QStringList all = underFolder(dir->path(), {"F/a.png", "F/s/b.png"});
    PictureLibrary library;
    QCOMPARE(picturePaths(*library.pictures(root)), all);

    const QString gone = dir->filePath(folder);
    const QString away = dir->filePath("away");
    QVERIFY(QDir().rename(gone, away));
    if (mountPoint)
        QVERIFY(makeTree(dir->path(), {folder + "/"}));
    if (QFileInfo::exists(root)) // every time is old again
        QVERIFY(setModifiedMs(root, fixtureBaseSeconds * 1000));
    QVERIFY(!picturePaths(*library.pictures(root)).contains(all[1]));

    if (mountPoint)
        QVERIFY(QDir(gone).removeRecursively());
    if (sameFolder)
        QVERIFY(QDir().rename(away, gone));
    QVERIFY(makeTree(dir->path(), tree));
    QCOMPARE(picturePaths(*library.pictures(root)), all);
}

void FolderChangeTest::searchFolderReplaced_data()
{
    QTest::addColumn<QString>("folder"); // relative to the scratch folder; "<empty>" for ""
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("another folder") << "O" << QStringList{"O/o.png"};
    QTest::newRow("empty") << "<empty>" << QStringList{};
    QTest::newRow("missing") << "missing" << QStringList{};
    QTest::newRow("a file") << "F/a.png" << QStringList{};
}

void FolderChangeTest::searchFolderReplaced()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    PictureLibrary library;
    QCOMPARE(library.pictures(dir->filePath("F"))->size(), 4);

    const QString root = folder == "<empty>" ? QString() : dir->filePath(folder);
    const auto replaced = library.pictures(root);
    QCOMPARE(picturePaths(*replaced), underFolder(dir->path(), expected));
    QCOMPARE(replaced->root(), root);
    // Made for this folder now, the list stays as it is.
    QCOMPARE(library.pictures(root), replaced);
}

void FolderChangeTest::backgroundLoad()
{
    PictureLibrary library;
    ShareSettings share;
    PathCacheWork work(library, share);
    QCOMPARE(work.metaObject()->className(), "PathCacheWork");

    share.setFolder(dir->filePath("O"));
    QVERIFY(QMetaObject::invokeMethod(&work, "loadCache"));
    const auto loaded = library.latest();
    QCOMPARE(picturePaths(*loaded), QStringList{dir->filePath("O/o.png")});

    // Same folder: nothing is done, even though the folder changed.
    QVERIFY(apply("add O/new.png"));
    QVERIFY(QMetaObject::invokeMethod(&work, "loadCache"));
    QCOMPARE(library.latest(), loaded);

    share.setFolder(dir->filePath("F/u"));
    QVERIFY(QMetaObject::invokeMethod(&work, "loadCache"));
    QCOMPARE(picturePaths(*library.latest()), QStringList{dir->filePath("F/u/c.png")});
}

QTEST_GUILESS_MAIN(FolderChangeTest)
#include "tst_folderchange.moc"
