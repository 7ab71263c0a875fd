#pragma once

#include <QByteArray>
#include <QImage>

// Encodes images as PNG: 8 bits per channel, each row filtered with whichever of the
// five PNG filters leaves the smallest sum of absolute differences (as libpng chooses
// by default), the whole compressed in one zlib stream, made in whichever way suits
// the picture best. Takes
// Grayscale8 (written grey), RGB888 (RGB) and RGBA8888 (RGBA) images; an empty result
// for any other format.
QByteArray encodePng(const QImage &image);
