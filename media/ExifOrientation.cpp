/*
 * Reads the orientation tag from EXIF data. After the "Exif\0\0" prefix, TiffData reads the
 * header's byte order and the offset of the first directory. The loop then walks that directory's
 * 12-byte entries looking for the orientation tag. Every read is checked against the size first.
 */
#include "media/ExifOrientation.h"

#include <cstring>

namespace {

constexpr qsizetype tiffStart = 6; // after "Exif\0\0"
constexpr quint16 orientationTag = 0x0112;
constexpr quint16 shortType = 3;

// Reads the TIFF structure's numbers in its own byte order, refusing to read past it.
class TiffData
{
public:
    TiffData(const uchar *data, qsizetype size) : data(data), size(size) {}

    bool readByteOrder()
    {
        // Eight bytes hold the byte-order mark, the value 42 and the first directory's offset.
        if (size < 8)
            return false;
        bigEndian = data[0] == 'M' && data[1] == 'M';
        return (bigEndian || (data[0] == 'I' && data[1] == 'I')) && u16(2) == 42;
    }

    bool fits(qsizetype offset, qsizetype length) const
    {
        // Written as offset <= size - length, so no sum can overflow.
        return offset >= 0 && length >= 0 && offset <= size - length;
    }

    quint16 u16(qsizetype at) const
    {
        return bigEndian ? quint16(data[at] << 8 | data[at + 1])
                         : quint16(data[at + 1] << 8 | data[at]);
    }

    quint32 u32(qsizetype at) const
    {
        return bigEndian ? quint32(u16(at)) << 16 | u16(at + 2)
                         : quint32(u16(at + 2)) << 16 | u16(at);
    }

private:
    const uchar *data;
    qsizetype size;
    bool bigEndian = false;
};

} // namespace

std::optional<int> readExifOrientation(const uchar *segment, qsizetype size)
{
    if (size < tiffStart || std::memcmp(segment, "Exif\0\0", tiffStart) != 0)
        return std::nullopt;
    return readTiffOrientation(segment + tiffStart, size - tiffStart);
}

int readTiffOrientation(const uchar *data, qsizetype size)
{
    TiffData tiff(data, size);
    if (!tiff.readByteOrder())
        return 1;
    // The 32-bit offset cannot go negative in qsizetype, and fits() rejects any offset past the
    // end.
    const qsizetype directory = tiff.u32(4);
    if (!tiff.fits(directory, 2))
        return 1;
    const int entries = tiff.u16(directory);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * qsizetype(i);
        if (!tiff.fits(entry, 12))
            return 1;
        if (tiff.u16(entry) != orientationTag)
            continue;
        // A single SHORT value sits in the first two bytes of the entry's 4-byte value field, at
        // offset 8.
        const int value = tiff.u16(entry + 8);
        const bool usable = tiff.u16(entry + 2) == shortType && value >= 1 && value <= 8;
        return usable ? value : 1;
    }
    return 1;
}
