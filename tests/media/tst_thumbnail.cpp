#include "app/ThreadId.h"
#include "media/ImageUtils.h"
#include "media/ThumbnailCache.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/TestDirs.h"

#include <QtTest>

// Thumbnails of real picture files, and the cache that keeps them.
class ThumbnailTest : public QObject
{
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void pixelFormats_data();
    void pixelFormats();
    void exifOrientation_data();
    void exifOrientation();
    void notAPicture_data();
    void notAPicture();
    void cacheEviction_data();
    void cacheEviction();
    void cacheKeyedByContent();
};

static bool isRed(QRgb pixel)
{
    return qRed(pixel) > 160 && qBlue(pixel) < 96;
}

static bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 160 && qRed(pixel) < 96;
}

// The centre of one half ("left", "right", "top" or "bottom") of a picture.
static QPoint halfCentre(const QSize &size, const QString &half)
{
    static const QHash<QString, QPointF> centres{{"left", {0.25, 0.5}},
                                                 {"right", {0.75, 0.5}},
                                                 {"top", {0.5, 0.25}},
                                                 {"bottom", {0.5, 0.75}}};
    const QPointF centre = centres.value(half);
    return {int(centre.x() * size.width()), int(centre.y() * size.height())};
}

static QString oppositeHalf(const QString &half)
{
    static const QHash<QString, QString> opposite{
        {"left", "right"}, {"right", "left"}, {"top", "bottom"}, {"bottom", "top"}};
    return opposite.value(half);
}

// Checks that bytes hold a PNG of the expected size whose red half is where expected
// and whose other half is blue.
static void verifyThumbnail(const QByteArray &bytes, const QSize &expected, const QString &redHalf)
{
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image = QImage::fromData(bytes, "PNG");
    QCOMPARE(image.size(), expected);
    QVERIFY(isRed(image.pixel(halfCentre(expected, redHalf))));
    QVERIFY(isBlue(image.pixel(halfCentre(expected, oppositeHalf(redHalf)))));
}

void ThumbnailTest::sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("landscape") << "a.png" << QByteArray("png") << QSize(1000, 750)
                               << QSize(512, 384);
    QTest::newRow("portrait") << "a.png" << QByteArray("png") << QSize(300, 2000) << QSize(76, 512);
    QTest::newRow("one pixel high")
        << "a.png" << QByteArray("png") << QSize(900, 1) << QSize(512, 1);
    QTest::newRow("511 square kept")
        << "a.png" << QByteArray("png") << QSize(511, 511) << QSize(511, 511);
    QTest::newRow("512 by 10 kept")
        << "a.png" << QByteArray("png") << QSize(512, 10) << QSize(512, 10);
    QTest::newRow("small kept") << "a.png" << QByteArray("png") << QSize(20, 30) << QSize(20, 30);
    QTest::newRow("square") << "a.bmp" << QByteArray("bmp") << QSize(600, 600) << QSize(512, 512);
    QTest::newRow("large JPEG") << "a.jpg" << QByteArray("jpg") << QSize(4000, 3000)
                                << QSize(512, 384);
    QTest::newRow("large JPEG, odd size")
        << "a.jpg" << QByteArray("jpg") << QSize(4001, 2999) << QSize(512, 383);
    QTest::newRow("large portrait JPEG")
        << "a.jpg" << QByteArray("jpg") << QSize(1500, 4000) << QSize(192, 512);
    QTest::newRow("small JPEG") << "a.jpg" << QByteArray("jpg") << QSize(1000, 750)
                                << QSize(512, 384);
    QTest::newRow("JPEG named .png")
        << "jpeg.png" << QByteArray("jpg") << QSize(1000, 750) << QSize(512, 384);
    QTest::newRow("PNG named .jpg")
        << "png.jpg" << QByteArray("png") << QSize(800, 100) << QSize(512, 64);
}

void ThumbnailTest::sizes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    QFETCH(QSize, expected);
    auto dir = makeScratchDir();
    const QString path = dir->filePath(name);
    QVERIFY(writePicture(path, stored, format));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes));
    verifyThumbnail(bytes, expected, "left");
    if (!QTest::currentTestFailed() && stored == expected && format == "png") {
        const QImage original(path, "PNG");
        QCOMPARE(QImage::fromData(bytes).convertToFormat(original.format()), original);
    }
}

// A picture in the given format: opaque red on its left half; on its right half,
// every other column blue whose transparency (where the format has any) runs from
// none at the top to complete at the bottom, and in between columns of invisible green.
static QImage fadingPicture(const QSize &size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const int alpha = 255 - 255 * y / qMax(1, size.height() - 1);
        for (int x = 0; x < size.width(); ++x) {
            const QRgb right = x % 2 ? qRgba(0, 255, 0, 0) : qRgba(0, 0, 255, alpha);
            image.setPixel(x, y, x < size.width() / 2 ? qRgb(255, 0, 0) : right);
        }
    }
    return image.convertToFormat(format);
}

// Grey, transparent and palette pictures come back as they were when kept at their
// size, and shrunk without the colour of invisible pixels showing.
void ThumbnailTest::pixelFormats_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("transparent, kept") << QImage::Format_ARGB32 << QSize(40, 30) << QSize(40, 30);
    QTest::newRow("grey, kept") << QImage::Format_Grayscale8 << QSize(40, 30) << QSize(40, 30);
    QTest::newRow("palette, kept") << QImage::Format_Indexed8 << QSize(40, 30) << QSize(40, 30);
    QTest::newRow("transparent, shrunk")
        << QImage::Format_ARGB32 << QSize(1000, 750) << QSize(512, 384);
    QTest::newRow("grey, shrunk") << QImage::Format_Grayscale8 << QSize(1000, 750)
                                  << QSize(512, 384);
}

void ThumbnailTest::pixelFormats()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, stored);
    QFETCH(QSize, expected);
    auto dir = makeScratchDir();
    const QString path = dir->filePath("p.png");
    const QImage original = fadingPicture(stored, format);
    QVERIFY(original.save(path, "PNG"));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes));
    const QImage thumbnail = QImage::fromData(bytes, "PNG");
    QCOMPARE(thumbnail.size(), expected);
    const QImage::Format compared =
        original.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (stored == expected) {
        QCOMPARE(thumbnail.convertToFormat(compared), original.convertToFormat(compared));
        return;
    }
    const QImage shrunk = thumbnail.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shrunk.pixel(100, 100), original.convertToFormat(QImage::Format_ARGB32).pixel(0, 0));
    const QRgb fading = shrunk.pixel(400, 100); // about half of the source row's opacity
    if (original.hasAlphaChannel()) {
        QVERIFY2(qAlpha(fading) > 80 && qAlpha(fading) < 110,
                 qPrintable(QString::number(fading, 16)));
        QVERIFY2(qBlue(fading) > 200 && qGreen(fading) < 16,
                 qPrintable(QString::number(fading, 16)));
    }
}

// Puts an EXIF block holding only the given orientation right after the JPEG's SOI marker.
static QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray exif = QByteArray::fromHex("FFE10022") + QByteArray("Exif\0\0", 6);
    exif += QByteArray::fromHex("4D4D002A00000008"); // big-endian TIFF header, first IFD at 8
    exif += QByteArray::fromHex("0001"               // one entry:
                                "0112000300000001"); // orientation, SHORT, count 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray::fromHex("0000"
                                "00000000"); // padding; no next IFD
    return jpeg.left(2) + exif + jpeg.mid(2);
}

void ThumbnailTest::exifOrientation_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("redHalf"); // the stored picture's left half is red

    QTest::newRow("turned right") << QSize(1000, 750) << 6 << QSize(384, 512) << "top";
    QTest::newRow("turned right, large") << QSize(4000, 3000) << 6 << QSize(384, 512) << "top";
    QTest::newRow("turned right, wide") << QSize(4000, 1000) << 6 << QSize(128, 512) << "top";
    QTest::newRow("turned left") << QSize(1000, 750) << 8 << QSize(384, 512) << "bottom";
    QTest::newRow("upside down") << QSize(1000, 750) << 3 << QSize(512, 384) << "right";
    QTest::newRow("upright") << QSize(1000, 750) << 1 << QSize(512, 384) << "left";
    QTest::newRow("turned right, small") << QSize(300, 200) << 6 << QSize(200, 300) << "top";
    QTest::newRow("mirrored") << QSize(1000, 750) << 2 << QSize(512, 384) << "right";
    QTest::newRow("flipped") << QSize(1000, 750) << 4 << QSize(512, 384) << "left";
    QTest::newRow("transposed") << QSize(1000, 750) << 5 << QSize(384, 512) << "top";
    QTest::newRow("transversed") << QSize(1000, 750) << 7 << QSize(384, 512) << "bottom";
}

void ThumbnailTest::exifOrientation()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, expected);
    QFETCH(QString, redHalf);
    auto dir = makeScratchDir();
    const QString path = dir->filePath("turned.jpg");
    QVERIFY(writePicture(path, stored, "jpg"));
    QVERIFY(writeFile(path, withOrientation(readFile(path), quint16(orientation))));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes));
    verifyThumbnail(bytes, expected, redHalf);
}

void ThumbnailTest::notAPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("missing") << "missing.png" << false << QByteArray("untouched");
    QTest::newRow("a folder") << "folder.png" << false << QByteArray("untouched");
    QTest::newRow("text named .jpg") << "text.jpg" << true << QByteArray();
    QTest::newRow("empty file") << "empty.png" << true << QByteArray();
}

void ThumbnailTest::notAPicture()
{
    QFETCH(QString, name);
    QFETCH(bool, opened);
    QFETCH(QByteArray, expected);
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"folder.png/", "empty.png"}));
    QVERIFY(writeFile(dir->filePath("text.jpg"), "not a picture at all\n"));
    const QString path = dir->filePath(name);
    if (!opened) {
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(
                QStringLiteral("[ %1 ] ImageUtils::loadThumbnail: can not open image  \"%2\"")
                    .arg(threadId())
                    .arg(path)));
    }

    QByteArray bytes("untouched");
    QCOMPARE(ImageUtils::loadThumbnail(path, bytes), opened);
    QCOMPARE(bytes, expected);
}

void ThumbnailTest::cacheEviction_data()
{
    // Entries p0 ... p999 fill the cache; "touched" is looked up before p1000 arrives.
    QTest::addColumn<QString>("touched");
    QTest::addColumn<QString>("evicted");

    QTest::newRow("least recently inserted goes") << ""
                                                  << "p0";
    QTest::newRow("a lookup refreshes") << "p0"
                                        << "p1";
    QTest::newRow("a newer lookup refreshes") << "p500"
                                              << "p0";
}

static ThumbnailKey keyFor(const QString &path)
{
    return {path, 1000, 10};
}

void ThumbnailTest::cacheEviction()
{
    QFETCH(QString, touched);
    QFETCH(QString, evicted);
    ThumbnailCache cache;
    for (int i = 0; i < 1000; ++i)
        cache.insert(keyFor(QStringLiteral("p%1").arg(i)), QByteArray::number(i));
    QByteArray bytes;
    if (!touched.isEmpty())
        QVERIFY(cache.lookup(keyFor(touched), bytes));
    cache.insert(keyFor("p1000"), "1000");

    for (int i = 0; i <= 1000; ++i) {
        const QString path = QStringLiteral("p%1").arg(i);
        bytes.clear();
        const bool kept = cache.lookup(keyFor(path), bytes);
        QVERIFY2(kept == (path != evicted), qPrintable(path));
        QCOMPARE(bytes, kept ? QByteArray::number(i) : QByteArray());
    }
}

// A picture is known by its path, time and size: edited in place, it is another one,
// which takes the place of the old one.
void ThumbnailTest::cacheKeyedByContent()
{
    ThumbnailCache cache;
    cache.insert({"/pics/a.png", 1000, 10}, "first");
    QByteArray bytes;
    QVERIFY(cache.lookup({"/pics/a.png", 1000, 10}, bytes));
    QCOMPARE(bytes, QByteArray("first"));
    bytes[0] = 'F';
    QVERIFY(cache.lookup({"/pics/a.png", 1000, 10}, bytes));
    QCOMPARE(bytes, QByteArray("first"));
    QVERIFY(!cache.lookup({"/pics/a.png", 2000, 10}, bytes));
    QVERIFY(!cache.lookup({"/pics/a.png", 1000, 11}, bytes));
    QVERIFY(!cache.lookup({"/pics/b.png", 1000, 10}, bytes));

    cache.insert({"/pics/a.png", 2000, 12}, "second");
    QVERIFY(cache.lookup({"/pics/a.png", 2000, 12}, bytes));
    QCOMPARE(bytes, QByteArray("second"));
    QVERIFY(!cache.lookup({"/pics/a.png", 1000, 10}, bytes));
}

QTEST_GUILESS_MAIN(ThumbnailTest)
#include "tst_thumbnail.moc"
