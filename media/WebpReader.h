#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <webp/decode.h>

// Decodes a WebP picture held in memory with libwebp, shrinking while it decodes: a
// still picture comes straight at the size the caller needs, which skips most of the
// work for a small thumbnail of a large picture. An animation gives its first frame.
class WebpReader
{
public:
    // Reads the header of content, which must outlive the reader.
    explicit WebpReader(const QByteArray &content);

    // Whether the header was read.
    bool isValid() const { return valid; }
    // The size as stored, before the EXIF orientation is applied.
    QSize storedSize() const { return {features.width, features.height}; }
    // The EXIF orientation, 1 to 8; 1 when the picture has none.
    int orientation() const { return exifOrientation; }

    // Decodes at atLeast (the stored size at most) in stored orientation, as RGB888 or,
    // with transparency, RGBA8888_Premultiplied. An animation's first frame comes at the
    // stored size (up to maxWholePixels). A null image when the data turns out to be
    // broken.
    QImage read(const QSize &atLeast) const;

private:
    void readOrientation();
    QImage readStill(const QSize &size) const;
    // Decodes the still picture at the image's size into it.
    VP8StatusCode decodeInto(QImage &image, bool twoThreads) const;
    QImage readFirstFrame() const;

    const QByteArray &content;
    WebPBitstreamFeatures features{};
    bool valid = false;
    int exifOrientation = 1;
};
