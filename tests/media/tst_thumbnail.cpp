#include "base/ThreadId.h"
#include "media/ImageUtils.h"
#include "media/ThumbnailCache.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/PictureEncoders.h"
#include "tests/common/TestDirs.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

#include <webp/decode.h>

#include <cmath>
#include <random>

// Thumbnails of real picture files, and the cache that keeps them.
class ThumbnailTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sizes_data();
    void sizes();
    void pixelFormats_data();
    void pixelFormats();
    void keptExactly_data();
    void keptExactly();
    void exifOrientation_data();
    void exifOrientation();
    void gifByItsOwnReader();
    void modernFormats_data();
    void modernFormats();
    void webpLikeWholeDecode_data();
    void webpLikeWholeDecode();
    void embeddedHeifThumbnail_data();
    void embeddedHeifThumbnail();
    void notAPicture_data();
    void notAPicture();
    void onlyPictureDecodersRun_data();
    void onlyPictureDecodersRun();
    void cacheEviction_data();
    void cacheEviction();
    void cacheKeyedByContent();

private:
    std::unique_ptr<QTemporaryDir> markerDir;
    QString gsMarker;
};

// A Ghostscript of our own comes first on the path: if any image plug-in ever starts
// "gs", it leaves a marker file behind.
void ThumbnailTest::initTestCase()
{
    markerDir = makeScratchDir();
    gsMarker = markerDir->filePath("gs-ran");
    const QString gs = markerDir->filePath("gs");
    QVERIFY(
        writeFile(gs, QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 1\n").arg(gsMarker).toUtf8()));
    QVERIFY(QFile::setPermissions(gs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(markerDir->path()) + ':' + qgetenv("PATH"));
}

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
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, false));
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
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, false));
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

// A picture with something for every PNG row filter, in equal bands from the top: smooth
// shading with a little grain, the same under a fine checker pattern and, as the third
// band, plain noise.
static QImage detailedPicture(const QSize &size, QImage::Format format, int bands = 3)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-3, 3);
    std::uniform_int_distribution<int> noise(0, 255);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const int band = bands * y / size.height();
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int checker = band == 1 ? ((x / 2 + y / 2) % 2 ? 20 : -20) : 0;
            const auto channel = [&](double smooth) {
                return band == 2 ? noise(random)
                                 : qBound(0, int(smooth) + checker + grain(random), 255);
            };
            line[x] = qRgba(channel(128 + 100 * std::sin(x / 37.0)),
                            channel(128 + 100 * std::cos(y / 23.0)), channel((x * y / 97) % 256),
                            channel(200 - 50 * std::sin((x + y) / 51.0)));
        }
    }
    return image.convertToFormat(format);
}

// Pictures small enough to keep their size come back exactly as they were, in each of
// the three kinds of PNG written, on content that makes every row filter win somewhere.
void ThumbnailTest::keptExactly_data()
{
    QTest::addColumn<QImage::Format>("format");

    QTest::newRow("grey") << QImage::Format_Grayscale8;
    QTest::newRow("colour") << QImage::Format_RGB32;
    QTest::newRow("colour and transparency") << QImage::Format_ARGB32;
}

void ThumbnailTest::keptExactly()
{
    QFETCH(QImage::Format, format);
    auto dir = makeScratchDir();
    const QString path = dir->filePath("detailed.png");
    const QImage original = detailedPicture(QSize(301, 200), format);
    QVERIFY(original.save(path, "PNG"));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, false));
    const QImage thumbnail = QImage::fromData(bytes, "PNG");
    QCOMPARE(thumbnail.convertToFormat(format), original);
}

// Puts an EXIF block holding only the given orientation right after the JPEG's SOI marker.
static QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + exifTiff(orientation);
    const int length = exif.size() + 2;
    const QByteArray segment =
        QByteArray::fromHex("FFE1") + char(length >> 8) + char(length & 0xff) + exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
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
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, false));
    verifyThumbnail(bytes, expected, redHalf);
}

// GIF content is read by Qt's GIF reader, named for it, whatever the file is called.
void ThumbnailTest::gifByItsOwnReader()
{
    auto dir = makeScratchDir();
    const QString path = dir->filePath("red.png");
    QVERIFY(writeFile(path, QByteArray::fromHex("474946383961010001008000" // 1 by 1, 2 colours
                                                "00ff00000000ff"           // red, blue
                                                "2c000000000100010000"     // the image:
                                                "0202440100"               // colour 0
                                                "3b")));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, false));
    const QImage thumbnail = QImage::fromData(bytes, "PNG");
    QCOMPARE(thumbnail.size(), QSize(1, 1));
    QCOMPARE(thumbnail.pixel(0, 0), qRgb(255, 0, 0));
}

// The pictures of halvesPicture() in one of the formats shared when the switch is on;
// a transparent one is half opaque on its blue half.
static QByteArray encodeAs(const QString &encoding, const QSize &size, int orientation,
                           bool transparent)
{
    QImage image = halvesPicture(size);
    if (transparent) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = size.width() / 2; x < size.width(); ++x)
                image.setPixel(x, y, qRgba(0, 0, 255, 128));
        }
    }
    if (encoding.startsWith("heic") || encoding.startsWith("avif")) {
        HeifOptions options;
        options.avif = encoding.startsWith("avif");
        options.orientation = orientation;
        options.bitDepth = encoding.endsWith("10 bits") ? 10 : 8;
        options.exifOrientation = encoding.endsWith("EXIF too") ? orientation : 0;
        return encodeHeif(image, options);
    }
    if (encoding == "webp")
        return encodeWebp(image, orientation);
    QImage green(size, QImage::Format_RGB32);
    green.fill(Qt::green);
    return encodeAnimatedWebp({image, green});
}

// HEIC, AVIF and WebP pictures follow the rules of the others: the same sizes, upright
// (HEIF's irot and imir, WebP's EXIF orientation), 8-bit colour, transparency kept.
void ThumbnailTest::modernFormats_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("redHalf"); // the stored picture's left half is red

    const QSize landscape(1000, 750);
    QTest::newRow("HEIC") << "heic" << landscape << 1 << false << QSize(512, 384) << "left";
    QTest::newRow("HEIC turned right")
        << "heic" << landscape << 6 << false << QSize(384, 512) << "top";
    QTest::newRow("HEIC turned right, EXIF saying so too")
        << "heic, EXIF too" << landscape << 6 << false << QSize(384, 512) << "top";
    QTest::newRow("HEIC turned left")
        << "heic" << landscape << 8 << false << QSize(384, 512) << "bottom";
    QTest::newRow("HEIC mirrored")
        << "heic" << landscape << 2 << false << QSize(512, 384) << "right";
    QTest::newRow("HEIC transposed")
        << "heic" << landscape << 5 << false << QSize(384, 512) << "top";
    QTest::newRow("HEIC small kept")
        << "heic" << QSize(300, 200) << 1 << false << QSize(300, 200) << "left";
    QTest::newRow("AVIF") << "avif" << landscape << 1 << false << QSize(512, 384) << "left";
    QTest::newRow("AVIF upside down")
        << "avif" << landscape << 3 << false << QSize(512, 384) << "right";
    QTest::newRow("HEIC, 10 bits")
        << "heic, 10 bits" << landscape << 1 << false << QSize(512, 384) << "left";
    QTest::newRow("AVIF with transparency")
        << "avif" << landscape << 1 << true << QSize(512, 384) << "left";
    QTest::newRow("WebP") << "webp" << landscape << 1 << false << QSize(512, 384) << "left";
    QTest::newRow("WebP, odd size")
        << "webp" << QSize(1001, 749) << 1 << false << QSize(512, 383) << "left";
    QTest::newRow("WebP portrait")
        << "webp" << QSize(300, 2000) << 1 << false << QSize(76, 512) << "left";
    QTest::newRow("WebP small kept")
        << "webp" << QSize(300, 200) << 1 << false << QSize(300, 200) << "left";
    QTest::newRow("WebP turned right")
        << "webp" << landscape << 6 << false << QSize(384, 512) << "top";
    QTest::newRow("WebP flipped") << "webp" << landscape << 4 << false << QSize(512, 384) << "left";
    QTest::newRow("WebP with transparency")
        << "webp" << landscape << 1 << true << QSize(512, 384) << "left";
    QTest::newRow("animated WebP, first frame")
        << "animated webp" << landscape << 1 << false << QSize(512, 384) << "left";
}

void ThumbnailTest::modernFormats()
{
    QFETCH(QString, encoding);
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(bool, transparent);
    QFETCH(QSize, expected);
    QFETCH(QString, redHalf);
    auto dir = makeScratchDir();
    const QString path = dir->filePath("picture");
    const QByteArray content = encodeAs(encoding, stored, orientation, transparent);
    QVERIFY(!content.isEmpty());
    QVERIFY(writeFile(path, content));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, true));
    verifyThumbnail(bytes, expected, redHalf);
    // 8 bits a channel (PNG header byte 24), RGB or RGBA (colour type 2 or 6, byte 25).
    QCOMPARE(int(bytes.at(24)), 8);
    QCOMPARE(int(bytes.at(25)), transparent ? 6 : 2);
    const QImage thumbnail = QImage::fromData(bytes, "PNG");
    if (transparent) {
        QCOMPARE(qAlpha(thumbnail.pixel(halfCentre(expected, "left"))), 255);
        QVERIFY(qAbs(qAlpha(thumbnail.pixel(halfCentre(expected, "right"))) - 128) < 8);
    }
}

// Peak signal-to-noise ratio of b against a, both of one size, over their RGB channels.
static double psnr(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB888);
    const QImage second = b.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int y = 0; y < first.height(); ++y) {
        const uchar *one = first.constScanLine(y);
        const uchar *other = second.constScanLine(y);
        for (int i = 0; i < first.width() * 3; ++i)
            squares += double(one[i] - other[i]) * (one[i] - other[i]);
    }
    const double mean = squares / (first.width() * first.height() * 3.0);
    return 10 * std::log10(255.0 * 255.0 / std::max(mean, 1e-9));
}

// A WebP picture decoded already shrunk leaves out what could not show at thumbnail
// size (the deblocking filter, smooth chroma upsampling): its thumbnail stays as close
// to the whole picture decoded at full quality, turned and then shrunk by averaging, as
// a well-made thumbnail is, at least 35 dB. Sampling instead of averaging shows the fine
// checker pattern of the lower half and falls far below.
void ThumbnailTest::webpLikeWholeDecode_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("shrunk a lot") << QSize(2000, 1500) << 1 << QSize(512, 384);
    QTest::newRow("shrunk a little, filtered") << QSize(600, 450) << 1 << QSize(512, 384);
    QTest::newRow("turned right") << QSize(2000, 1500) << 6 << QSize(384, 512);
    QTest::newRow("small kept") << QSize(400, 300) << 1 << QSize(400, 300);
}

void ThumbnailTest::webpLikeWholeDecode()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, expected);
    const QByteArray content =
        encodeWebp(detailedPicture(stored, QImage::Format_RGB32, 2), orientation);
    QVERIFY(!content.isEmpty());
    auto dir = makeScratchDir();
    const QString path = dir->filePath("detailed.webp");
    QVERIFY(writeFile(path, content));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, true));
    const QImage thumbnail = QImage::fromData(bytes, "PNG");
    QCOMPARE(thumbnail.size(), expected);

    int width = 0;
    int height = 0;
    uint8_t *rgb = WebPDecodeRGB(reinterpret_cast<const uint8_t *>(content.constData()),
                                 size_t(content.size()), &width, &height);
    QVERIFY(rgb);
    const QImage decoded = QImage(rgb, width, height, width * 3, QImage::Format_RGB888).copy();
    WebPFree(rgb);
    const QImage whole = decoded.transformed(QTransform().rotate(orientation == 6 ? 90 : 0))
                             .scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double closeness = psnr(whole, thumbnail);
    QVERIFY2(closeness >= 35, qPrintable(QStringLiteral("%1 dB").arg(closeness)));
}

// A thumbnail stored in a HEIF file (here all green) serves when it is at least as large
// as the one to make; a smaller one is passed over for the picture itself.
void ThumbnailTest::embeddedHeifThumbnail_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("used");

    QTest::newRow("as large: used") << 512 << 1 << QSize(512, 384) << true;
    QTest::newRow("larger: used") << 640 << 1 << QSize(512, 384) << true;
    QTest::newRow("larger, turned right: used") << 640 << 6 << QSize(384, 512) << true;
    QTest::newRow("smaller: passed over") << 320 << 1 << QSize(512, 384) << false;
}

void ThumbnailTest::embeddedHeifThumbnail()
{
    QFETCH(int, box);
    QFETCH(int, orientation);
    QFETCH(QSize, expected);
    QFETCH(bool, used);
    QImage green(1000, 750, QImage::Format_RGB32);
    green.fill(Qt::green);
    auto dir = makeScratchDir();
    const QString path = dir->filePath("with-thumbnail.heic");
    HeifOptions options;
    options.orientation = orientation;
    options.thumbnail = green;
    options.thumbnailBox = box;
    const QByteArray content = encodeHeif(halvesPicture(QSize(1000, 750)), options);
    QVERIFY(!content.isEmpty());
    QVERIFY(writeFile(path, content));

    QByteArray bytes;
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, true));
    const QImage thumbnail = QImage::fromData(bytes, "PNG");
    QCOMPARE(thumbnail.size(), expected);
    const QRgb centre = thumbnail.pixel(expected.width() / 2, expected.height() / 4);
    QCOMPARE(qGreen(centre) > 200 && qRed(centre) < 60 && qBlue(centre) < 60, used);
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
    QCOMPARE(ImageUtils::loadThumbnail(path, bytes, false), opened);
    QCOMPARE(bytes, expected);
}

// Content that image plug-ins would decode: PostScript (Ghostscript), PDF, TIFF, a 4 by 4
// red Photoshop picture, an empty GIMP picture and SVG.
static QHash<QString, QByteArray> foreignContents()
{
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(&buffer, "TIFF");
    const QByteArray psd = "8BPS" +
                           QByteArray::fromHex("0001000000000000000300000004000000040008"
                                               "00030000000000000000000000000000") +
                           QByteArray(16, '\xff') + QByteArray(32, '\0');
    const QByteArray xcf =
        QByteArray("gimp xcf file\0", 14) +
        QByteArray::fromHex("00000040000000300000000000000000000000000000000000000000");
    return {{"PostScript", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 64 48\n"
                           "1 0 0 setrgbcolor 0 0 64 48 rectfill showpage\n%%EOF\n"},
            {"PDF", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                    "trailer << /Root 1 0 R >>\n%%EOF\n"},
            {"TIFF", tiff},
            {"PSD", psd},
            {"XCF", xcf},
            {"SVG", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">)"
                    R"(<rect width="64" height="48" fill="red"/></svg>)"}};
}

// Only picture decoders ever run, whatever the name says: content that is none of the
// pictures gets the empty thumbnail however the installed plug-ins would read it, and so
// do HEIC, AVIF and WebP content while they are not shared.
void ThumbnailTest::onlyPictureDecodersRun_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modern");

    const QHash<QString, QByteArray> contents = foreignContents();
    for (auto content = contents.cbegin(); content != contents.cend(); ++content) {
        for (const QString name : {"x.png", "x.jpg", "x.bmp"}) {
            QTest::addRow("%s named %s", qPrintable(content.key()), qPrintable(name))
                << content.value() << name << false;
        }
        QTest::addRow("%s named x.heic, switched on", qPrintable(content.key()))
            << content.value() << "x.heic" << true;
    }
    const QImage small = halvesPicture(QSize(64, 48));
    HeifOptions avif;
    avif.avif = true;
    QTest::newRow("HEIC, switched off") << encodeHeif(small) << "x.heic" << false;
    QTest::newRow("AVIF named .png, switched off") << encodeHeif(small, avif) << "x.png" << false;
    QTest::newRow("WebP, switched off") << encodeWebp(small) << "x.webp" << false;
}

void ThumbnailTest::onlyPictureDecodersRun()
{
    // Without these plug-ins the test would prove nothing.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char *format : {"eps", "psd", "tiff", "xcf", "heif", "webp"})
        QVERIFY2(formats.contains(format),
                 "install kimageformat-plugins and qt5-image-formats-plugins");
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(bool, modern);
    QVERIFY(!content.isEmpty());
    auto dir = makeScratchDir();
    const QString path = dir->filePath(name);
    QVERIFY(writeFile(path, content));
    QFile::remove(gsMarker);

    QByteArray bytes("untouched");
    QVERIFY(ImageUtils::loadThumbnail(path, bytes, modern));
    QCOMPARE(bytes, QByteArray());
    QVERIFY2(!QFile::exists(gsMarker), "Ghostscript was started");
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
