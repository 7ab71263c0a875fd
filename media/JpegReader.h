#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

// libjpeg's error handler together with the place it jumps back to.
struct JpegErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Decodes a JPEG held in memory straight with libjpeg, shrinking while it decodes:
// the DCT is scaled to the smallest eighth of the stored size that still covers what
// the caller needs, which skips most of the decoding work for a small thumbnail of a
// large photo. Handles greyscale and colour pictures; CMYK ones are left to others.
class JpegReader
{
public:
    // Reads the header of content, which must outlive the reader.
    explicit JpegReader(const QByteArray &content);
    ~JpegReader();
    JpegReader(const JpegReader &) = delete;
    JpegReader &operator=(const JpegReader &) = delete;

    // Whether the header was read and the picture is one this reader decodes.
    bool isValid() const { return valid; }
    // The size as stored, before the EXIF orientation is applied.
    QSize storedSize() const;
    // The EXIF orientation, 1 to 8; 1 when the picture has none.
    int orientation() const { return exifOrientation; }

    // Decodes at the smallest scale whose size is at least atLeast on both sides (the
    // stored size at most), as a Grayscale8 or RGB888 image in stored orientation.
    // A null image when the data turns out to be broken.
    QImage read(const QSize &atLeast);

private:
    void readOrientation();

    jpeg_decompress_struct info{};
    JpegErrorJump errors{};
    bool valid = false;
    int exifOrientation = 1;
};
