#include "media/ImageUtils.h"

#include "base/ThreadId.h"
#include "media/HeifReader.h"
#include "media/JpegReader.h"
#include "media/PictureFormat.h"
#include "media/PixelGeometry.h"
#include "media/PngWriter.h"
#include "media/ServedFile.h"
#include "media/WebpReader.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>

namespace {

// Files are read whole before decoding; a "picture" larger than this is something else.
constexpr qint64 maxPictureBytes = 512 * 1024 * 1024;

// The thumbnail size of an upright picture, in integer steps: one with a side over 511
// gets 512 on its longer side, the other side in proportion (at least 1); smaller
// pictures keep their size, and so does a size without area, as a broken header may give.
QSize thumbnailSize(const QSize &source)
{
    const qint64 width = source.width();
    const qint64 height = source.height();
    if (source.isEmpty() || (width <= 511 && height <= 511))
        return source;
    const qint64 ratioWidth = 512 * width / height;
    const QSize target =
        ratioWidth <= 512 ? QSize(int(ratioWidth), 512) : QSize(512, int(512 * height / width));
    return target.expandedTo(QSize(1, 1));
}

// Transparency is written straight.
QImage straightAlpha(const QImage &image)
{
    return image.format() == QImage::Format_RGBA8888_Premultiplied
               ? image.convertToFormat(QImage::Format_RGBA8888)
               : image;
}

// A picture decoded already shrunk (JPEG or WebP), then brought to the exact size and
// turned upright as its EXIF orientation says.
template <typename Reader> QImage shrunkWhileDecoded(Reader &reader)
{
    if (!reader.isValid())
        return QImage();
    const bool sideways = reader.orientation() >= 5;
    const QSize stored = reader.storedSize();
    const QSize upright = sideways ? stored.transposed() : stored;
    const QSize target = thumbnailSize(upright);
    const QSize storedTarget = sideways ? target.transposed() : target;
    const QImage decoded = reader.read(storedTarget);
    if (decoded.isNull())
        return decoded;
    return straightAlpha(orientImage(shrinkImage(decoded, storedTarget), reader.orientation()));
}

// Shrinks with the transparency averaged premultiplied, then written straight; an image
// kept at its size is written straight at once, losing nothing.
QImage transparentThumbnail(const QImage &image, const QSize &target)
{
    if (image.size() == target)
        return image.convertToFormat(QImage::Format_RGBA8888);
    const QImage premultiplied = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return shrinkImage(premultiplied, target).convertToFormat(QImage::Format_RGBA8888);
}

// An upright image brought to target. Grey stays grey; everything else without
// transparency becomes 8-bit RGB.
QImage fitted(const QImage &image, const QSize &target)
{
    if (image.isNull())
        return image;
    if (image.hasAlphaChannel())
        return transparentThumbnail(image, target);
    const bool grey =
        image.depth() <= 8 ? image.isGrayscale() : image.format() == QImage::Format_Grayscale16;
    return shrinkImage(
        image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888), target);
}

// A picture read by Qt's own reader of format, turned upright by the reader. The format
// is never guessed from the content: no other reader, from whichever image plug-ins are
// installed, gets to see it.
QImage qtThumbnail(const QByteArray &content, const char *format)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    return fitted(image, thumbnailSize(image.size()));
}

QImage jpegThumbnail(const QByteArray &content)
{
    JpegReader reader(content);
    const QImage thumbnail = shrunkWhileDecoded(reader);
    // CMYK and what our reader gives up on go to Qt's JPEG reader, libjpeg all the same.
    return thumbnail.isNull() ? qtThumbnail(content, "jpeg") : thumbnail;
}

// An embedded thumbnail serves when it is as large as the one to make.
QImage heifThumbnail(const QByteArray &content)
{
    HeifReader reader(content);
    const QSize target = thumbnailSize(reader.size());
    return reader.isValid() ? fitted(reader.read(target), target) : QImage();
}

QImage webpThumbnail(const QByteArray &content)
{
    WebpReader reader(content);
    return shrunkWhileDecoded(reader);
}

QImage thumbnailOf(const QByteArray &content, bool modernPictures)
{
    const PictureFormat format = pictureFormat(content);
    if (isModernFormat(format) && !modernPictures)
        return QImage();
    switch (format) {
    case PictureFormat::Jpeg:
        return jpegThumbnail(content);
    case PictureFormat::Png:
        return qtThumbnail(content, "png");
    case PictureFormat::Bmp:
        return qtThumbnail(content, "bmp");
    case PictureFormat::Gif:
        return qtThumbnail(content, "gif");
    case PictureFormat::Heif:
        return heifThumbnail(content);
    case PictureFormat::WebP:
        return webpThumbnail(content);
    case PictureFormat::None:
        break;
    }
    return QImage();
}

} // namespace

bool ImageUtils::loadThumbnail(const QString &path, QByteArray &out, bool modernPictures)
{
    const std::optional<ServedFile> file = openServedFile(path);
    if (!file) {
        qDebug() << "[" << threadId() << "]"
                 << "ImageUtils::loadThumbnail: can not open image " << path;
        return false;
    }
    out = makeThumbnail(*file, modernPictures);
    return true;
}

QByteArray ImageUtils::makeThumbnail(const ServedFile &file, bool modernPictures)
{
    if (file.size() > maxPictureBytes)
        return QByteArray();
    const std::optional<QByteArray> content = file.readAll();
    if (!content)
        return QByteArray();
    const QImage thumbnail = thumbnailOf(*content, modernPictures);
    return thumbnail.isNull() ? QByteArray() : encodePng(thumbnail);
}
