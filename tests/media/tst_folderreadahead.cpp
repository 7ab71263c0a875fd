#include "media/FolderReader.h"
#include "media/NamePatterns.h"
#include "media/PictureWalk.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// The walk with helper threads reading folders ahead of it, made to read whenever there
// is a folder to, however busy the machine.
class FolderReadAheadTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sameListAsOneThread();
    void stopEndsTheHelpers();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString root;
};

namespace {

constexpr FolderReadAhead::Helpers threeHelpers{3, false};

// Years of event folders with pictures of equal and of different times, one folder
// deeper down, links to a folder walked already, to an ancestor, to a picture and to
// nothing, and a folder that vanishes once its parent has been listed.
QStringList libraryTree()
{
    QStringList tree{
        "F/y1/e2/deep/deeper/d.png@3",     "F/y2/again -> ../y0",        "F/y3/loop -> ..",
        "F/y4/pic.png -> ../y0/e0/p0.png", "F/y4/broken.png -> nowhere", "F/y5/gone/g.png@4"};
    for (int y = 0; y < 6; ++y) {
        tree << QString("F/y%1/@%2").arg(y).arg((y * 5) % 4);
        for (int e = 0; e < 6; ++e) {
            tree << QString("F/y%1/e%2/@%3").arg(y).arg(e).arg((y + e * 3) % 5);
            for (int p = 0; p < 4; ++p)
                tree << QString("F/y%1/e%2/p%3.png@%4").arg(y).arg(e).arg(p).arg((y + e + p) % 3);
        }
    }
    return tree;
}

// What a walk went through, in order, and whether it ended.
QStringList walked(const PictureSnapshot &snapshot)
{
    QStringList lines = picturePaths(snapshot);
    for (const PictureSnapshot::Watched &watched : snapshot.watched()) {
        lines << QString("%1 %2 %3:%4 %5")
                     .arg(watched.kind)
                     .arg(QString::fromUtf8(snapshot.pathOf(watched)))
                     .arg(watched.identity.first)
                     .arg(watched.identity.second)
                     .arg(watched.modifiedMs);
    }
    lines << (snapshot.isComplete() ? "complete" : "stopped");
    return lines;
}

// Reads folders as the walk asks, counting the reads of each, after a pause of its own
// choosing (none, a yield, some work, a sleep), so that the threads interleave in many
// ways. The folder "gone" is removed just before it is read.
class ShufflingReader
{
public:
    explicit ShufflingReader(quint32 seed) : random(seed) {}

    void operator()(const QByteArray &folder, const NameFilter &files, FolderListing &listing)
    {
        pause();
        if (folder.endsWith("/gone"))
            QDir(QString::fromUtf8(folder)).removeRecursively();
        FolderReader::read(folder, files, listing);
        QMutexLocker lock(&mutex);
        ++reads[folder];
    }

    QMap<QByteArray, int> readCounts()
    {
        QMutexLocker lock(&mutex);
        return reads;
    }

private:
    void pause()
    {
        int kind, micros;
        {
            QMutexLocker lock(&mutex);
            kind = random.bounded(4);
            micros = random.bounded(300);
        }
        if (kind == 1)
            std::this_thread::yield();
        if (kind == 2) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
            while (std::chrono::steady_clock::now() < end) {
            }
        }
        if (kind == 3)
            std::this_thread::sleep_for(std::chrono::microseconds(micros));
    }

    QMutex mutex;
    QRandomGenerator random;
    QMap<QByteArray, int> reads;
};

} // namespace

void FolderReadAheadTest::init()
{
    dir = makeScratchDir();
    root = dir->filePath("F");
    QVERIFY(makeTree(dir->path(), libraryTree()));
}

// Whoever reads a folder, and whenever, the walk goes through the same folders in the
// same order as on one thread, finds the same pictures and reads every folder once.
void FolderReadAheadTest::sameListAsOneThread()
{
    const std::atomic<bool> running{false};
    const QStringList names = pictureNameFilters(false);
    ShufflingReader alone(1);
    const QStringList expected = walked(*walkPictures(root, names, std::ref(alone), running, {0}));
    QVERIFY(expected.contains(
        QString("%1 %2/y5/gone 0:0 0").arg(PictureSnapshot::Watched::Unreadable).arg(root)));
    QCOMPARE(expected.filter(" " + root + "/y2/again ").size(), 1);

    for (quint32 round = 0; round < 30; ++round) {
        QVERIFY(makeTree(dir->path(), {"F/y5/gone/g.png@4", "F/y5/@1"}));
        ShufflingReader ahead(round + 2);
        const auto snapshot = walkPictures(root, names, std::ref(ahead), running, threeHelpers);
        QCOMPARE(walked(*snapshot), expected);
        QCOMPARE(ahead.readCounts(), alone.readCounts());
    }
}

// Quitting while every thread reads a folder: the helpers that finish theirs start no
// other, and the walk ends with them.
void FolderReadAheadTest::stopEndsTheHelpers()
{
    QStringList tree;
    for (int i = 0; i < 40; ++i)
        tree << QString("F/d%1/p.png").arg(i);
    QVERIFY(makeTree(dir->path(), tree));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> readsAfterStop{0};
    QSemaphore reading, helperGoOn, helperRead, walkGoOn;
    std::unique_ptr<QThread> walk;
    const FolderRead read = [&](const QByteArray &folder, const NameFilter &files,
                                FolderListing &listing) {
        ++reads;
        const bool helper = QThread::currentThread() != walk.get();
        if (stop)
            ++readsAfterStop;
        else if (folder != root.toUtf8()) {
            reading.release();
            (helper ? helperGoOn : walkGoOn).acquire();
        }
        FolderReader::read(folder, files, listing);
        if (helper)
            helperRead.release();
    };
    std::shared_ptr<const PictureSnapshot> snapshot;
    walk.reset(QThread::create([&] {
        snapshot = walkPictures(root, pictureNameFilters(false), read, stop, threeHelpers);
    }));
    walk->start();

    QVERIFY(reading.tryAcquire(1 + threeHelpers.count, 10000));
    stop = true;
    helperGoOn.release(threeHelpers.count);
    QVERIFY(helperRead.tryAcquire(threeHelpers.count, 10000));
    walkGoOn.release();
    QVERIFY(walk->wait(10000));
    QCOMPARE(readsAfterStop.load(), 0);
    QCOMPARE(reads.load(), 2 + threeHelpers.count);
    QVERIFY(!snapshot->isComplete());
}

QTEST_GUILESS_MAIN(FolderReadAheadTest)
#include "tst_folderreadahead.moc"
