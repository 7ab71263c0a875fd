#include "app/Settings.h"
#include "media/FolderChange.h"
#include "media/MediaShutdown.h"
#include "media/PathCache.h"
#include "media/PathCacheWork.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/TestDirs.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

// Quitting while the picture walk is still reading a large tree: the walk stops at the
// next folder instead of reading the rest. In a process of its own, because stopping
// is for good.
class ScanStopTest : public QObject
{
    Q_OBJECT
private slots:
    void quittingStopsTheWalk();
};

void ScanStopTest::quittingStopsTheWalk()
{
    resetSettings();
    auto dir = makeScratchDir();
    QStringList tree;
    for (int i = 0; i < 50; ++i)
        tree << QString("F/d%1/p.png").arg(i);
    QVERIFY(makeTree(dir->path(), tree));
    storeSearchFolder(dir->filePath("F"));

    // Each folder takes as long as the test likes to read.
    QSemaphore reading;
    QSemaphore goOn;
    std::atomic<int> reads{0};
    PathCacheWork work([&](const QString &folder, const QStringList &filters) {
        ++reads;
        reading.release();
        goOn.acquire();
        return FolderReader::read(folder, filters);
    });
    QThread cacheThread;
    work.moveToThread(&cacheThread);
    cacheThread.start();
    QMetaObject::invokeMethod(&work, "loadCache", Qt::QueuedConnection);
    QVERIFY(reading.tryAcquire(1, 10000));

    stopMediaWork();
    goOn.release(tree.size() + 1);
    cacheThread.quit();
    QVERIFY(cacheThread.wait(10000));
    QCOMPARE(reads.load(), 1);

    // What was found is not taken for the folder's content, and a phone asking now
    // is not made to wait for a walk either.
    QVERIFY(pathCacheRoot.isEmpty());
    QStringList paths;
    getPathCache(paths);
    QVERIFY(paths.isEmpty());
}

QTEST_GUILESS_MAIN(ScanStopTest)
#include "tst_scanstop.moc"
