#include "media/ImageUtils.h"

#include "app/ThreadId.h"
#include "media/JpegReader.h"
#include "media/PixelGeometry.h"
#include "media/PngWriter.h"
#include "media/ServedFile.h"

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

bool isJpeg(const QByteArray &content)
{
    return content.startsWith("\xFF\xD8\xFF");
}

// A JPEG decoded already shrunk, then brought to the exact size and turned upright.
QImage jpegThumbnail(const QByteArray &content)
{
    JpegReader reader(content);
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
    return orientImage(shrinkImage(decoded, storedTarget), reader.orientation());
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

// Any other picture Qt reads, turned upright by the reader. Grey stays grey; everything
// else without transparency becomes 8-bit RGB.
QImage otherThumbnail(const QByteArray &content)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    const QSize target = thumbnailSize(image.size());
    if (image.hasAlphaChannel())
        return transparentThumbnail(image, target);
    const bool grey =
        image.depth() <= 8 ? image.isGrayscale() : image.format() == QImage::Format_Grayscale16;
    return shrinkImage(
        image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888), target);
}

} // namespace

bool ImageUtils::loadThumbnail(const QString &path, QByteArray &out)
{
    const std::optional<ServedFile> file = openServedFile(path);
    if (!file) {
        qDebug() << "[" << threadId() << "]"
                 << "ImageUtils::loadThumbnail: can not open image " << path;
        return false;
    }
    out = makeThumbnail(*file);
    return true;
}

QByteArray ImageUtils::makeThumbnail(const ServedFile &file)
{
    if (file.size() > maxPictureBytes)
        return QByteArray();
    const std::optional<QByteArray> content = file.readAll();
    if (!content)
        return QByteArray();
    QImage thumbnail = isJpeg(*content) ? jpegThumbnail(*content) : QImage();
    if (thumbnail.isNull())
        thumbnail = otherThumbnail(*content);
    return thumbnail.isNull() ? QByteArray() : encodePng(thumbnail);
}
