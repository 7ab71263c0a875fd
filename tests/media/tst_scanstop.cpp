#include "base/ShareSettings.h"
#include "media/FolderReader.h"
#include "media/MediaShutdown.h"
#include "media/PathCacheWork.h"
#include "media/PictureLibrary.h"
#include "media/ThumbnailCache.h"
#include "media/ThumbnailService.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/TestDirs.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

// Quitting while the picture walk is still reading a large tree: the walk stops at the
// next folder instead of reading the rest. In a process of its own, because the
// thumbnail pool stops for good.
class ScanStopTest : public QObject
{
    Q_OBJECT
private slots:
    void quittingStopsTheWalk();
};

void ScanStopTest::quittingStopsTheWalk()
{
    auto dir = makeScratchDir();
    QStringList tree;
    for (int i = 0; i < 50; ++i)
        tree << QString("F/d%1/p.png").arg(i);
    QVERIFY(makeTree(dir->path(), tree));
    const ShareSettings share(dir->filePath("F"));

    // Each folder takes as long as the test likes to read.
    QSemaphore reading;
    QSemaphore goOn;
    std::atomic<int> reads{0};
    PictureLibrary library(
        [&](const QByteArray &folder, const NameFilter &files, FolderListing &listing) {
            ++reads;
            reading.release();
            goOn.acquire();
            FolderReader::read(folder, files, listing);
        });
    PathCacheWork work(library, share);
    QThread cacheThread;
    work.moveToThread(&cacheThread);
    cacheThread.start();
    QMetaObject::invokeMethod(&work, "loadCache", Qt::QueuedConnection);
    QVERIFY(reading.tryAcquire(1, 10000));

    ThumbnailCache thumbnailCache;
    ThumbnailService thumbnails(thumbnailCache, 1, [](const ServedFile &) { return QByteArray(); });
    stopMediaWork(library, thumbnails);
    goOn.release(tree.size() + 1);
    cacheThread.quit();
    QVERIFY(cacheThread.wait(10000));
    QCOMPARE(reads.load(), 1);

    // What was found is not taken for the folder's content, and a phone asking now
    // is not made to wait for a walk either.
    QVERIFY(!library.latest()->isComplete());
    QCOMPARE(library.pictures(share.folder())->size(), 0);
    QCOMPARE(reads.load(), 1);
}

QTEST_GUILESS_MAIN(ScanStopTest)
#include "tst_scanstop.moc"
