#include "media/FolderReader.h"
#include "media/NamePatterns.h"
#include "media/PictureLibrary.h"
#include "media/PictureList.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/MessageLog.h"
#include "tests/common/TestDirs.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

// The one picture list that every phone shares: who walks the folders, how often, and
// how long a list lives.
class PictureLibraryTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void phonesAskingTogetherShareOneWalk();
    void pictureNamesAreWhatAListIsMadeFor();
    void listsLiveWhileAPhoneHoldsThem();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString root;
};

void PictureLibraryTest::init()
{
    dir = makeScratchDir();
    root = dir->filePath("F");
    QVERIFY(makeTree(dir->path(), {"F/a.png@1", "F/s/b.png@2", "F/t/c.heic@3", "F/z/d.jpg"}));
}

// While one phone's walk runs, others asking for the same folder wait for it and take
// its list, even though a picture was added behind it: they do not test or walk again.
void PictureLibraryTest::phonesAskingTogetherShareOneWalk()
{
    constexpr int others = 8;
    std::atomic<int> reads{0};
    std::atomic<bool> holdLastFolder{false};
    QSemaphore reachedLastFolder;
    QSemaphore goOn;
    PictureLibrary library(
        [&](const QByteArray &folder, const NameFilter &files, FolderListing &listing) {
            ++reads;
            if (holdLastFolder && folder.endsWith("/F/z")) {
                reachedLastFolder.release();
                goOn.acquire();
            }
            FolderReader::read(folder, files, listing);
        });
    QCOMPARE(library.pictures(root)->size(), 3);
    const int walk = reads.exchange(0);
    QCOMPARE(walk, 4);

    QVERIFY(writeFile(dir->filePath("F/s/new.png"), "new"));
    holdLastFolder = true;
    std::vector<std::shared_ptr<const PictureSnapshot>> lists(others + 1);
    std::vector<std::unique_ptr<QThread>> phones;
    MessageLog log;
    const auto ask = [&](int phone) {
        phones.emplace_back(QThread::create([&, phone] { lists[phone] = library.pictures(root); }));
        phones.back()->start();
    };
    ask(0);
    QVERIFY(reachedLastFolder.tryAcquire(1, 10000));
    QVERIFY(writeFile(dir->filePath("F/late.png"), "late"));
    for (int phone = 1; phone <= others; ++phone)
        ask(phone);
    QVERIFY(QTest::qWaitFor([&] {
        return log.texts().filter("PictureLibrary: sharing the running check of").size() == others;
    }));
    goOn.release();
    for (const auto &phone : phones)
        QVERIFY(phone->wait(10000));

    QCOMPARE(reads.load(), walk);
    for (const auto &list : lists)
        QCOMPARE(list, lists[0]);
    QCOMPARE(lists[0]->size(), 4);
    holdLastFolder = false;
    QCOMPARE(library.pictures(root)->size(), 5);
}

void PictureLibraryTest::pictureNamesAreWhatAListIsMadeFor()
{
    PictureLibrary library;
    QCOMPARE(library.pictureNames(), pictureNameFilters(false));
    library.load(root);
    const auto classic = library.latest();
    QCOMPARE(classic->size(), 3);

    library.setPictureNames(pictureNameFilters(false) + QStringList{"*.heic"});
    library.load(root);
    QCOMPARE(picturePaths(*library.latest()),
             underFolder(dir->path(), {"F/a.png", "F/s/b.png", "F/t/c.heic", "F/z/d.jpg"}));
    library.setPictureNames(pictureNameFilters(false));
    QCOMPARE(library.pictures(root)->size(), 3);
    QCOMPARE(library.latest()->pictureNames(), pictureNameFilters(false));
}

// A phone keeps streaming the list it was given after the folders changed; the old list
// goes once no phone holds it.
void PictureLibraryTest::listsLiveWhileAPhoneHoldsThem()
{
    PictureLibrary library;
    PictureList phone;
    phone.assign(library.pictures(root));
    std::weak_ptr<const PictureSnapshot> old = library.latest();
    QVERIFY(QFile::remove(dir->filePath("F/a.png")));

    QCOMPARE(library.pictures(root)->size(), 2);
    QCOMPARE(phone.size(), 3);
    QCOMPARE(phone.at(0), dir->filePath("F/a.png"));
    QVERIFY(!old.expired());
    phone.assign(library.latest());
    QVERIFY(old.expired());
}

QTEST_GUILESS_MAIN(PictureLibraryTest)
#include "tst_picturelibrary.moc"
