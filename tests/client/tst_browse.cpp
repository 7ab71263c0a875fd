#include "media/FolderReader.h"
#include "media/NamePatterns.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/PictureEncoders.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <sys/stat.h>

using Frame = PhoneClient::Frame;

// The picture commands through a real TLS connection on a real shared folder.
class BrowseTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void listingComesInBatches();
    void folderRecordLayout();
    void streamSkipsVanishedFiles();
    void filesTooLargeForOneMessageAreNeverCut();
    void statusReconciliation();
    void emptyStatusRequest();
    void statusEntriesPastThePayloadAreUnavailable();
    void lastModifiedTimeNeedsNoLogin();
    void thumbnailsFollowThePicture();
    void modernPicturesFollowTheSwitch();
    void onlySharedPathsAreServed_data();
    void onlySharedPathsAreServed();
    void oddFilesAreNeverStreamed();
    void listsEndWhenTheSharedFolderChanges();

private:
    QString shared(const QString &relative) const { return root + "/shared/" + relative; }
    QByteArray phoneFolder() const { return (root + "/shared").toUtf8(); }
    std::unique_ptr<PhoneClient> loggedInPhone();
    std::optional<Frame> request(PhoneClient &phone, quint8 type, const QByteArray &payload);
    static QByteArray statusEntry(quint64 time, const QString &name);
    static QStringList listedPaths(const QByteArray &payload);

    std::unique_ptr<QTemporaryDir> dir;
    QString root;
    std::unique_ptr<PhoneServer> server;
};

void BrowseTest::initTestCase()
{
    server = std::make_unique<PhoneServer>();
}

void BrowseTest::init()
{
    dir = makeScratchDir();
    root = dir->path();
    QVERIFY(makeTree(root, {"shared/", "shared2/secret.png", "outside.png"}));
    server->shared().share.setFolder(root + "/shared");
}

std::unique_ptr<PhoneClient> BrowseTest::loggedInPhone()
{
    auto phone = std::make_unique<PhoneClient>();
    if (!phone->connectTo(server->port()) || !phone->login())
        return nullptr;
    return phone;
}

std::optional<Frame> BrowseTest::request(PhoneClient &phone, quint8 type, const QByteArray &payload)
{
    phone.send(type, payload);
    return phone.readFrame();
}

QByteArray BrowseTest::statusEntry(quint64 time, const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    return PhoneClient::u64(time) + PhoneClient::u16(quint16(bytes.size())) + bytes;
}

// The paths of the records of a folder listing reply.
QStringList BrowseTest::listedPaths(const QByteArray &payload)
{
    QStringList paths;
    int offset = 1;
    for (int i = 0; i < quint8(payload.at(0)) && offset + 11 <= payload.size(); ++i) {
        const int length = quint8(payload.at(offset + 9)) << 8 | quint8(payload.at(offset + 10));
        paths << QString::fromUtf8(payload.mid(offset + 11, length));
        offset += 11 + length;
    }
    return paths;
}

void BrowseTest::listingComesInBatches()
{
    QStringList files;
    for (int i = 0; i < 250; ++i)
        files << QString("shared/big/f%1.txt").arg(i, 3, 10, QChar('0'));
    QVERIFY(makeTree(root, files));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    QList<int> counts;
    counts << quint8(request(*phone, 10, phone->withToken(shared("big").toUtf8()))->payload[0]);
    for (int i = 0; i < 3; ++i)
        counts << quint8(request(*phone, 10, phone->withToken())->payload[0]);
    QCOMPARE(counts, QList<int>({100, 100, 50, 0}));
    const auto missing = request(*phone, 10, phone->withToken(shared("nope").toUtf8()));
    QCOMPARE(missing->payload, QByteArray(1, '\0'));
}

void BrowseTest::folderRecordLayout()
{
    QVERIFY(makeTree(root, {"shared/sub/@5"}));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    const QByteArray path = shared("sub").toUtf8();
    const auto reply = request(*phone, 10, phone->withToken(shared("").toUtf8()));
    const qint64 time = (fixtureBaseSeconds + 5) * 1000;
    QCOMPARE(reply->payload, char(1) + (char(1) + PhoneClient::u64(time) +
                                        PhoneClient::u16(quint16(path.size())) + path));
}

void BrowseTest::streamSkipsVanishedFiles()
{
    QVERIFY(makeTree(root, {"shared/a.png@3", "shared/b.png@2", "shared/c.png@1"}));
    QVERIFY(writeFile(shared("a.png"), "AAAA"));
    QVERIFY(writeFile(shared("c.png"), "CC"));
    QVERIFY(setModifiedMs(shared("a.png"), (fixtureBaseSeconds + 3) * 1000));
    QVERIFY(setModifiedMs(shared("c.png"), (fixtureBaseSeconds + 1) * 1000));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    const auto count = request(*phone, 3, QByteArray());
    QCOMPARE(count->payload, PhoneClient::u64(3));
    QVERIFY(QFile::remove(shared("b.png")));

    const auto first = request(*phone, 4, phone->withToken());
    const QByteArray aPath = shared("a.png").toUtf8();
    QCOMPARE(first->payload, PhoneClient::u64((fixtureBaseSeconds + 3) * 1000) +
                                 PhoneClient::u16(quint16(aPath.size())) + aPath + "AAAA");
    const auto second = request(*phone, 4, phone->withToken());
    QVERIFY(second->payload.endsWith(shared("c.png").toUtf8() + "CC"));
    QCOMPARE(request(*phone, 4, phone->withToken())->payload, QByteArray());
}

void BrowseTest::filesTooLargeForOneMessageAreNeverCut()
{
    QVERIFY(makeTree(root, {"shared/huge.png@2", "shared/small.png@1"}));
    QFile huge(shared("huge.png"));
    QVERIFY(huge.resize(0xFFFFFF)); // sparse: its path no longer fits beside it
    huge.close();
    QVERIFY(setModifiedMs(shared("huge.png"), (fixtureBaseSeconds + 2) * 1000));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(2));
    // The stream skips it instead of ending there or sending it cut.
    QVERIFY(request(*phone, 4, phone->withToken())->payload.endsWith("small.png"));
    QCOMPARE(request(*phone, 4, phone->withToken())->payload, QByteArray());
    QCOMPARE(request(*phone, 4, phone->withToken(shared("huge.png").toUtf8()))->payload,
             QByteArray());
}

void BrowseTest::statusReconciliation()
{
    QVERIFY(makeTree(root, {"shared/p.png@10", "shared/q.png@10", "shared/r.png@10"}));
    const quint64 fileTime = (fixtureBaseSeconds + 10) * 1000;
    auto phone = loggedInPhone();
    QVERIFY(phone);
    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(3));
    QVERIFY(QFile::remove(shared("r.png")));

    const QByteArray entries = statusEntry(fileTime, shared("p.png")) +
                               statusEntry(fileTime + 5, "q.png") + statusEntry(0, "r.png") +
                               statusEntry(0, root + "/outside.png");
    const auto reply = request(*phone, 5, phone->withToken(PhoneClient::u16(4) + entries));
    QCOMPARE(reply->type, quint8(5));
    QCOMPARE(reply->payload, PhoneClient::u16(4) + QByteArray("\x01\x01\x03\x03", 4));
    // All three shared pictures left the stream: it is exhausted at once.
    QCOMPARE(request(*phone, 4, phone->withToken())->payload, QByteArray());

    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(2));
    const auto older =
        request(*phone, 5,
                phone->withToken(PhoneClient::u16(1) + statusEntry(fileTime - 1, shared("p.png"))));
    QCOMPARE(older->payload, PhoneClient::u16(1) + char(2));
    QVERIFY(request(*phone, 4, phone->withToken())->payload.contains("p.png"));
}

void BrowseTest::emptyStatusRequest()
{
    auto phone = loggedInPhone();
    QVERIFY(phone);
    QCOMPARE(request(*phone, 5, phone->withToken(PhoneClient::u16(0)))->payload,
             QByteArray(2, '\0'));
}

void BrowseTest::statusEntriesPastThePayloadAreUnavailable()
{
    QVERIFY(makeTree(root, {"shared/p.png@10"}));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    const QByteArray upToDate =
        statusEntry(quint64(fixtureBaseSeconds + 10) * 1000, shared("p.png"));
    const QByteArray older = statusEntry(0, shared("p.png"));
    QCOMPARE(request(*phone, 5, phone->withToken(PhoneClient::u16(2) + upToDate + older))->payload,
             PhoneClient::u16(2) + QByteArray("\x01\x02", 2));
    // The same request cut three bytes short, announcing a third entry that is not
    // there: the cut name must not be completed from what the earlier request left in
    // the server's buffer.
    const QByteArray cut = PhoneClient::u16(3) + upToDate + older.left(older.size() - 3);
    QCOMPARE(request(*phone, 5, phone->withToken(cut))->payload,
             PhoneClient::u16(3) + QByteArray("\x01\x03\x03", 3));
}

void BrowseTest::lastModifiedTimeNeedsNoLogin()
{
    QVERIFY(makeTree(root, {"shared/t.png@42"}));
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    const auto reply = request(phone, 6, shared("t.png").toUtf8());
    QCOMPARE(reply->type, quint8(5));
    QCOMPARE(reply->payload, PhoneClient::u64((fixtureBaseSeconds + 42) * 1000));
}

void BrowseTest::thumbnailsFollowThePicture()
{
    QVERIFY(writeFile(shared("p.jpg"), "not a picture yet"));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    const QByteArray path = phone->withToken(shared("p.jpg").toUtf8());
    const auto notYet = request(*phone, 7, path);
    QCOMPARE(notYet->type, quint8(7));
    QCOMPARE(notYet->payload, QByteArray());

    // Tried again once the file changed.
    QVERIFY(writePicture(shared("p.jpg"), QSize(1000, 750), "jpg"));
    const auto first = request(*phone, 7, path);
    QCOMPARE(QImage::fromData(first->payload, "PNG").size(), QSize(512, 384));
    MessageLog log;
    QCOMPARE(request(*phone, 7, path)->payload, first->payload);
    QCOMPARE(log.texts().filter("PC_GET_THUMBNAIL_IMAGE found cache for").size(), 1);

    // Edited in place, even with its old time kept: a new thumbnail.
    const qint64 time = fileModifiedMs(shared("p.jpg"));
    QVERIFY(writePicture(shared("p.jpg"), QSize(2000, 500), "jpg"));
    QVERIFY(setModifiedMs(shared("p.jpg"), time));
    QCOMPARE(QImage::fromData(request(*phone, 7, path)->payload, "PNG").size(), QSize(512, 128));

    QVERIFY(QFile::remove(shared("p.jpg")));
    QCOMPARE(request(*phone, 7, path)->payload, QByteArray());
}

// Off, HEIC, AVIF and WebP pictures are neither counted, listed nor made into
// thumbnails; on, they join the stream, the listings and the thumbnails once the list is
// rebuilt, as the switch's wiring rebuilds it.
void BrowseTest::modernPicturesFollowTheSwitch()
{
    const QImage picture = halvesPicture(QSize(64, 48));
    QVERIFY(makeTree(root, {"shared/a.png@1"}));
    QVERIFY(writeFile(shared("b.HEIC"), encodeHeif(picture)));
    QVERIFY(writeFile(shared("c.webp"), encodeWebp(picture)));
    QVERIFY(setModifiedMs(shared("b.HEIC"), (fixtureBaseSeconds + 2) * 1000));
    QVERIFY(setModifiedMs(shared("c.webp"), (fixtureBaseSeconds + 3) * 1000));
    const QByteArray folder = phoneFolder();
    auto phone = loggedInPhone();
    QVERIFY(phone);

    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(1));
    QCOMPARE(listedPaths(request(*phone, 10, phone->withToken(folder))->payload),
             QStringList{shared("a.png")});
    QCOMPARE(request(*phone, 7, phone->withToken(shared("c.webp").toUtf8()))->payload,
             QByteArray());

    server->shared().share.setModernPictures(true);
    server->shared().pictures.setPictureNames(pictureNameFilters(true));
    const QStringList all{shared("c.webp"), shared("b.HEIC"), shared("a.png")};
    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(3));
    QCOMPARE(listedPaths(request(*phone, 10, phone->withToken(folder))->payload), all);
    for (const QString &path : all) {
        const QByteArray bytes = path.toUtf8();
        QCOMPARE(request(*phone, 4, phone->withToken())->payload.mid(10, bytes.size()), bytes);
    }
    const auto thumbnail = request(*phone, 7, phone->withToken(shared("b.HEIC").toUtf8()));
    server->shared().share.setModernPictures(false);
    QCOMPARE(QImage::fromData(thumbnail->payload, "PNG").size(), QSize(64, 48));
}

// Every path a phone names must lie inside the shared folder, be shown there, and be
// used as checked. Rows: the path as the phone sends it ("<NUL>" stands for a NUL
// character), whether it is served, and what a listing of its folder shows.
void BrowseTest::onlySharedPathsAreServed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("served");
    QTest::addColumn<QStringList>("listed");
    const QStringList sharedListing{"shared/link", "shared/pic.png"};
    QTest::newRow("inside") << "shared/pic.png" << true << sharedListing;
    QTest::newRow("through a link the user placed")
        << "shared/link/secret.png" << true << QStringList{"shared/link/secret.png"};
    QTest::newRow("system file") << "/etc/passwd" << false << QStringList();
    QTest::newRow("dot-dot escape") << "shared/../outside.png" << false << QStringList();
    QTest::newRow("sibling sharing the name prefix")
        << "shared2/secret.png" << false << QStringList();
    // The system would follow the link before going up, to the folder above shared2.
    QTest::newRow("link plus dot-dot") << "shared/link/../outside.png" << false << sharedListing;
    // Cleaned as text, this is shared/pic.png; the system would stop at the NUL.
    QTest::newRow("NUL") << "shared/../shared2/secret.png<NUL>/../../shared/pic.png" << false
                         << QStringList();
    QTest::newRow("hidden file") << "shared/.hidden.png" << false << sharedListing;
    QTest::newRow("hidden folder") << "shared/.h/x.png" << false << QStringList();
    QTest::newRow("named pipe") << "shared/zz_pipe.png" << false << sharedListing;
}

void BrowseTest::onlySharedPathsAreServed()
{
    QFETCH(QString, path);
    QFETCH(bool, served);
    QFETCH(QStringList, listed);
    path.replace("<NUL>", QChar(0));
    const QString full = path.startsWith('/') ? path : root + "/" + path;
    const QStringList pictures{"shared/pic.png", "shared2/secret.png", "outside.png",
                               "shared/.hidden.png", "shared/.h/x.png"};
    QVERIFY(makeTree(root, {"shared/.h/"}));
    for (const QString &picture : pictures)
        QVERIFY(writePicture(root + "/" + picture, QSize(8, 8), "png"));
    QVERIFY(QFile::link(root + "/shared2", shared("link")));
    QCOMPARE(::mkfifo(QFile::encodeName(shared("zz_pipe.png")).constData(), 0600), 0);
    auto phone = loggedInPhone();
    QVERIFY(phone);

    const QByteArray pathBytes = full.toUtf8();
    const auto content = request(*phone, 4, phone->withToken(pathBytes));
    QCOMPARE(content->payload.isEmpty(), !served);
    const auto thumbnail = request(*phone, 7, phone->withToken(pathBytes));
    QCOMPARE(thumbnail->payload.isEmpty(), !served);
    const auto time = request(*phone, 6, pathBytes);
    QCOMPARE(time->payload == PhoneClient::u64(0), !served);
    const auto listing = request(*phone, 10, phone->withToken(QFileInfo(full).path().toUtf8()));
    QStringList paths = listedPaths(listing->payload);
    paths.sort();
    QCOMPARE(paths, underFolder(root, listed));
    const auto status =
        request(*phone, 5, phone->withToken(PhoneClient::u16(1) + statusEntry(~0ull, full)));
    QCOMPARE(status->payload, PhoneClient::u16(1) + char(served ? 1 : 3));
}

void BrowseTest::oddFilesAreNeverStreamed()
{
    QVERIFY(makeTree(root, {"shared/a.png", "shared/.h/b.png", "shared/.c.png"}));
    QCOMPARE(::mkfifo(QFile::encodeName(shared("zz_pipe.png")).constData(), 0600), 0);
    QVERIFY(QFile::link(shared("zz_pipe.png"), shared("to_pipe.png")));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(1));
    QVERIFY(request(*phone, 4, phone->withToken())->payload.endsWith(shared("a.png").toUtf8()));
    QCOMPARE(request(*phone, 4, phone->withToken())->payload, QByteArray());
}

// A stream or a listing made for one shared folder stops once another is shared: the
// phone gets the empty reply and asks again, in the new folder.
void BrowseTest::listsEndWhenTheSharedFolderChanges()
{
    QStringList files{"shared/a.png@2", "shared/b.png@1"};
    for (int i = 0; i < 150; ++i)
        files << QString("shared/big/f%1.txt").arg(i, 3, 10, QChar('0'));
    QVERIFY(makeTree(root, files));
    auto phone = loggedInPhone();
    QVERIFY(phone);
    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(2));
    QVERIFY(request(*phone, 4, phone->withToken())->payload.endsWith("a.png"));
    QCOMPARE(quint8(request(*phone, 10, phone->withToken(shared("big").toUtf8()))->payload[0]),
             100);

    server->shared().share.setFolder(root + "/shared2");
    QCOMPARE(request(*phone, 4, phone->withToken())->payload, QByteArray());
    QCOMPARE(request(*phone, 10, phone->withToken())->payload, QByteArray(1, '\0'));

    QCOMPARE(request(*phone, 3, QByteArray())->payload, PhoneClient::u64(1));
    QVERIFY(request(*phone, 4, phone->withToken())->payload.endsWith("shared2/secret.png"));
}

QTEST_MAIN(BrowseTest)
#include "tst_browse.moc"
