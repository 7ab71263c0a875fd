#include "media/ImageUtils.h"

#include "app/ThreadId.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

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

// libjpeg decodes at 1/8, 1/4 or 1/2 scale for a fraction of the full cost. Picks the
// strongest reduction of the stored size that still covers the target on both sides.
// Rounding down keeps the request within what libjpeg delivers at that scale.
QSize shrinkOnLoadSize(const QSize &stored, const QSize &target)
{
    for (int factor : {8, 4, 2}) {
        const QSize reduced(stored.width() / factor, stored.height() / factor);
        if (reduced.width() >= target.width() && reduced.height() >= target.height())
            return reduced;
    }
    return stored;
}

QImage readThumbnail(QIODevice *device)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // size() is the stored size; a picture turned by a quarter is stored sideways.
    const QSize stored = reader.size();
    const bool sideways = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = sideways ? stored.transposed() : stored;
    QSize target = thumbnailSize(upright);
    if (stored.isValid() && target != upright && reader.format() == "jpeg")
        reader.setScaledSize(shrinkOnLoadSize(stored, sideways ? target.transposed() : target));
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    if (upright.isEmpty())
        target = thumbnailSize(image.size());
    if (image.size() == target)
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

bool ImageUtils::loadThumbnail(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "[" << threadId() << "]"
                 << "ImageUtils::loadThumbnail: can not open image " << path;
        return false;
    }
    out.clear();
    const QImage image = readThumbnail(&file);
    if (!image.isNull()) {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return true;
}
