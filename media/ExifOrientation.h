#pragma once

#include <QtGlobal>

#include <optional>

// The orientation (1 to 8) recorded in the body of a JPEG APP1 segment holding EXIF
// data ("Exif\0\0" and a TIFF structure): 1 when it records none or the data is
// broken, nothing when the segment holds no EXIF data at all.
std::optional<int> readExifOrientation(const uchar *segment, qsizetype size);

// The orientation (1 to 8) recorded in EXIF data held as a bare TIFF structure, as a
// WebP file's EXIF chunk holds it: 1 when it records none or the data is broken.
int readTiffOrientation(const uchar *tiff, qsizetype size);
