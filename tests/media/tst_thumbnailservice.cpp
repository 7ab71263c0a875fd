#include "media/ServedFile.h"
#include "media/ThumbnailService.h"
#include "tests/common/TestDirs.h"

#include <QMutex>
#include <QSemaphore>
#include <QtTest>

#include <thread>

// Stands in for the decoder: each picture file holds its own name, and each thumbnail
// made is that name with the number of the making ("a#1"). One picture can be held in
// progress until released.
class RecordingMaker
{
public:
    explicit RecordingMaker(const QByteArray &held = QByteArray()) : held(held) {}

    QByteArray make(const ServedFile &file)
    {
        const QByteArray name = file.readAll().value_or("?");
        int number = 0;
        {
            QMutexLocker lock(&mutex);
            made.append(name);
            number = made.count(name);
        }
        started.release();
        if (name == held)
            release.acquire();
        return name + '#' + QByteArray::number(number);
    }

    QByteArrayList madeSoFar()
    {
        QMutexLocker lock(&mutex);
        return made;
    }

    QSemaphore started;
    QSemaphore release;

private:
    const QByteArray held;
    QMutex mutex;
    QByteArrayList made;
};

// Each thumbnail is made once, whoever asks first: the pool or a phone.
class ThumbnailServiceTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void requestWaitsForPictureInProgress();
    void waitingRequestMakesItsPhonesNextPictures();
    void poolOrderAndQueues();
    void requestsAnsweredAfterStop();

private:
    QString picture(const QByteArray &name);
    QByteArray ask(ThumbnailService &service, const QByteArray &name, bool &reused,
                   const void *phone = nullptr);
    static ThumbnailService::Maker makerOf(RecordingMaker &maker);

    std::unique_ptr<QTemporaryDir> dir;
    ThumbnailCache cache;
};

void ThumbnailServiceTest::init()
{
    dir = makeScratchDir();
}

QString ThumbnailServiceTest::picture(const QByteArray &name)
{
    const QString path = dir->filePath(QString::fromLatin1(name));
    if (!QFile::exists(path))
        writeFile(path, name);
    return path;
}

QByteArray ThumbnailServiceTest::ask(ThumbnailService &service, const QByteArray &name,
                                     bool &reused, const void *phone)
{
    const QString path = picture(name);
    const std::optional<ServedFile> file = openServedFile(path);
    return file ? service.thumbnail(phone, path, *file, reused) : QByteArray();
}

ThumbnailService::Maker ThumbnailServiceTest::makerOf(RecordingMaker &maker)
{
    return [&maker](const ServedFile &file) { return maker.make(file); };
}

void ThumbnailServiceTest::requestWaitsForPictureInProgress()
{
    RecordingMaker maker("a");
    ThumbnailService service(cache, 1, makerOf(maker));
    service.prefetch(this, {picture("a")}, true);
    QVERIFY(maker.started.tryAcquire(1, 10000));

    bool reused = false;
    QByteArray answer;
    std::thread phone([&] { answer = ask(service, "a", reused); });
    // Making it again would start at once; waiting for the pool starts nothing.
    QVERIFY(!maker.started.tryAcquire(1, 200));
    maker.release.release();
    phone.join();
    QCOMPARE(answer, QByteArray("a#1"));
    QVERIFY(reused);
    QCOMPARE(ask(service, "a", reused), QByteArray("a#1"));
    QCOMPARE(maker.madeSoFar(), QByteArrayList{"a"});
}

// The pool is at the phone's first picture when the phone asks for it: the phone's
// thread makes the next ones meanwhile instead of sitting idle.
void ThumbnailServiceTest::waitingRequestMakesItsPhonesNextPictures()
{
    RecordingMaker maker("a");
    ThumbnailService service(cache, 1, makerOf(maker));
    const int phone = 0;
    const int otherPhone = 0;
    service.prefetch(&phone, {picture("a"), picture("b"), picture("c")}, true);
    QVERIFY(maker.started.tryAcquire(1, 10000));
    service.prefetch(&otherPhone, {picture("x")}, true);

    bool reused = false;
    QByteArray answer;
    std::thread asking([&] { answer = ask(service, "a", reused, &phone); });
    QVERIFY(maker.started.tryAcquire(2, 10000));
    QTRY_COMPARE(maker.madeSoFar(), (QByteArrayList{"a", "b", "c"}));
    maker.release.release();
    asking.join();
    QCOMPARE(answer, QByteArray("a#1"));
    QVERIFY(reused);
    QCOMPARE(ask(service, "c", reused, &phone), QByteArray("c#1"));
    QVERIFY(reused);
    // Another phone's pictures are left to the pool.
    QTRY_COMPARE(maker.madeSoFar(), (QByteArrayList{"a", "b", "c", "x"}));
}

// One pool thread, held on its first picture while the queues are set up, then let go.
void ThumbnailServiceTest::poolOrderAndQueues()
{
    RecordingMaker maker("h");
    ThumbnailService service(cache, 1, makerOf(maker));
    const int phoneH = 0, phoneP = 0, phoneQ = 0, phoneR = 0, phoneS = 0;
    service.prefetch(&phoneH, {picture("h")}, true);
    QVERIFY(maker.started.tryAcquire(1, 10000));

    service.prefetch(&phoneP, {picture("p1"), picture("p2")}, true);
    service.prefetch(&phoneQ, {picture("q1"), picture("q2")}, true);
    service.prefetch(&phoneP, {picture("n1")}, true);  // a new listing replaces p1, p2
    service.prefetch(&phoneQ, {picture("q3")}, false); // the rest of Q's listing
    service.prefetch(&phoneR, {picture("r1")}, true);
    service.forget(&phoneR); // R went away
    QStringList many;
    QByteArrayList expectedMany;
    for (int i = 0; i < 120; ++i) {
        const QByteArray name = "s" + QByteArray::number(i);
        many << picture(name);
        if (i < ThumbnailService::maxQueuedPerPhone)
            expectedMany << name;
    }
    service.prefetch(&phoneS, many.mid(0, 60), true);
    service.prefetch(&phoneS, many.mid(60), false); // only what fits one batch is kept
    bool reused = true;
    QCOMPARE(ask(service, "q2", reused), QByteArray("q2#1")); // taken out of the queue
    QVERIFY(!reused);

    maker.release.release();
    // The phones in turn, each one's pictures in the order given.
    QByteArrayList expected{"h", "q2", "n1", "q1", expectedMany.takeFirst(), "q3"};
    expected += expectedMany;
    QTRY_COMPARE(maker.madeSoFar().size(), expected.size());
    service.stop();
    QCOMPARE(maker.madeSoFar(), expected);
}

void ThumbnailServiceTest::requestsAnsweredAfterStop()
{
    RecordingMaker maker;
    ThumbnailService service(cache, 1, makerOf(maker));
    service.stop();
    service.prefetch(this, {picture("a")}, true);
    bool reused = true;
    QCOMPARE(ask(service, "b", reused), QByteArray("b#1"));
    QVERIFY(!reused);
    QCOMPARE(maker.madeSoFar(), QByteArrayList{"b"});
}

QTEST_GUILESS_MAIN(ThumbnailServiceTest)
#include "tst_thumbnailservice.moc"
