#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// Pictures in the formats that are decoded besides JPEG, PNG and BMP, made with the
// libraries' own encoders at their fastest: the tests look at sizes, layout and colours.

struct HeifOptions
{
    bool avif = false; // AV1 rather than HEVC
    // How the picture is to be shown, counted as EXIF counts (1 to 8); libheif records it
    // as the irot and imir properties.
    int orientation = 1;
    // Recorded in EXIF metadata as well, as phones do, unless 0.
    int exifOrientation = 0;
    int bitDepth = 8; // 8, or 10 with HEVC (libheif's AV1 encoder fails at 10 bits)
    // Embedded as the thumbnail when given, shrunk to fit a thumbnailBox square.
    QImage thumbnail;
    int thumbnailBox = 0;
};

// A HEIC or AVIF file holding image, with transparency when it has an alpha channel;
// empty when the encoder fails.
QByteArray encodeHeif(const QImage &image, const HeifOptions &options = {});

// A WebP file holding image: lossy, or lossless with transparency when it has an alpha
// channel. An EXIF chunk records exifOrientation unless it is 0.
QByteArray encodeWebp(const QImage &image, int exifOrientation = 0);

// An animated WebP file whose frames are the (equally sized) images, 100 ms each.
QByteArray encodeAnimatedWebp(const QVector<QImage> &frames);

// EXIF data recording only the orientation: a big-endian TIFF structure, as a WebP
// file's EXIF chunk holds it and a JPEG's APP1 segment holds it after "Exif\0\0".
QByteArray exifTiff(quint16 orientation);
