/*
 * Paints a seeded, grained colour gradient and saves it as a JPEG, so the benchmarks get
 * repeatable photo-like sources.
 */
#include "BenchPhotos.h"

#include <QImage>

#include <random>

void makePhoto(const QString &path, int seed, const QSize &size)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-12, 12);
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int noise = grain(random);
            // Red rises with x and green with y; blue moves with the seed and the diagonal,
            // wrapping at 256; qBound keeps noisy channels within 0..255.
            line[x] = qRgb(qBound(0, 255 * x / w + noise, 255), qBound(0, 255 * y / h + noise, 255),
                           qBound(0, (seed * 37 + (x + y) / 30) % 256 + noise, 255));
        }
    }
    image.save(path, "jpg", 90);
}
