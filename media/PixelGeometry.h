#pragma once

#include <QImage>
#include <QSize>

// Exact-size geometry for images of whole bytes per pixel (Grayscale8, RGB888,
// RGBA8888 and its premultiplied form), without converting them to another format.

// source shrunk to exactly target (no larger than source on either side), each
// output pixel the average of the source area it covers, partly covered pixels
// weighted by how much of them it covers. Average premultiplied colours, never
// straight ones, or transparent pixels would bleed their hidden colour.
QImage shrinkImage(const QImage &source, const QSize &target);

// source turned upright as the EXIF orientation value (1 to 8) says it was taken.
QImage orientImage(const QImage &source, int orientation);
