#include "media/PngWriter.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

enum Filter : uchar
{
    None = 0,
    Sub = 1,
    Up = 2,
    Average = 3,
    Paeth = 4
};

// Of left, above and aboveLeft, the one nearest to left + above - aboveLeft; ties go to
// left, then above. Worked out in 16 bits and without branches, so that the compiler
// filters eight bytes of a row at a time.
inline int16_t paethPredictor(int16_t left, int16_t above, int16_t aboveLeft)
{
    const auto distance = [](int difference) { return int16_t(std::abs(int16_t(difference))); };
    const int16_t toLeft = distance(above - aboveLeft);
    const int16_t toAbove = distance(left - aboveLeft);
    const int16_t toAboveLeft = distance(left + above - 2 * aboveLeft);
    const int16_t nearer = toAbove <= toAboveLeft ? above : aboveLeft;
    return toLeft <= toAbove && toLeft <= toAboveLeft ? left : nearer;
}

template <Filter filter> int predict(int left, int up, int upLeft)
{
    switch (filter) {
    case Sub:
        return left;
    case Up:
        return up;
    case Average:
        return (left + up) / 2;
    case Paeth:
        return paethPredictor(left, up, upLeft);
    default:
        return 0;
    }
}

// Writes row filtered with filter into out; returns the sum of the filtered bytes
// taken as signed values, the measure of how well the filter did. The first pixel has
// nothing on its left; the loop over the rest has no branch.
template <Filter filter>
unsigned filterRow(const uchar *row, const uchar *above, int length, int bpp, uchar *out)
{
    unsigned cost = 0;
    const auto put = [&](int i, int left, int upLeft) {
        const uchar value = uchar(row[i] - predict<filter>(left, above[i], upLeft));
        out[i] = value;
        cost += unsigned(std::abs(int(static_cast<signed char>(value))));
    };
    const int first = std::min(bpp, length);
    for (int i = 0; i < first; ++i)
        put(i, 0, 0);
    for (int i = first; i < length; ++i)
        put(i, row[i - bpp], above[i - bpp]);
    return cost;
}

using RowFilter = unsigned (*)(const uchar *, const uchar *, int, int, uchar *);
constexpr RowFilter rowFilters[] = {filterRow<None>, filterRow<Sub>, filterRow<Up>,
                                    filterRow<Average>, filterRow<Paeth>};

// Every row preceded by its filter byte, as the IDAT stream holds them.
std::vector<uchar> filteredRows(const QImage &image, int bpp)
{
    const int length = image.width() * bpp;
    std::vector<uchar> filtered(std::size_t(image.height()) * (length + 1));
    std::vector<uchar> zeros(std::size_t(length), 0);
    std::vector<uchar> trial(static_cast<std::size_t>(length));
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        const uchar *above = y > 0 ? image.constScanLine(y - 1) : zeros.data();
        uchar *out = filtered.data() + std::size_t(y) * (length + 1);
        unsigned best = rowFilters[None](row, above, length, bpp, out + 1);
        out[0] = None;
        for (Filter filter : {Sub, Up, Average, Paeth}) {
            const unsigned cost = rowFilters[filter](row, above, length, bpp, trial.data());
            if (cost < best) {
                best = cost;
                out[0] = filter;
                std::memcpy(out + 1, trial.data(), std::size_t(length));
            }
        }
    }
    return filtered;
}

struct CompressorDeleter
{
    void operator()(libdeflate_compressor *compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

// libdeflate's quickest level, one compressor per thread kept for the thread's life:
// making one costs more than compressing a small thumbnail.
QByteArray quickMatchStream(const std::vector<uchar> &data)
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> kept(
        libdeflate_alloc_compressor(1));
    if (!kept)
        return QByteArray();
    const std::size_t bound = libdeflate_zlib_compress_bound(kept.get(), data.size());
    QByteArray out(int(bound), Qt::Uninitialized);
    const std::size_t written =
        libdeflate_zlib_compress(kept.get(), data.data(), data.size(), out.data(), bound);
    out.truncate(int(written));
    return out;
}

// A zlib stream made with the given level and strategy.
QByteArray zlibStream(const std::vector<uchar> &data, int level, int strategy)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, MAX_WBITS, 8, strategy) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = const_cast<Bytef *>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return done ? out : QByteArray();
}

QByteArray smaller(const QByteArray &a, const QByteArray &b)
{
    if (a.isEmpty())
        return b;
    return b.isEmpty() || a.size() <= b.size() ? a : b;
}

// The filtered rows compressed. Photographs leave little for string matching to find:
// coding the filtered bytes alone (Huffman only) gives the smallest stream, fast.
// Drawings, text and screenshots repeat themselves; when even a quick match search
// beats that, the thorough one (zlib's default level, tuned for filtered rows, as
// libpng uses it) runs too. The smallest stream wins.
QByteArray compressedRows(const std::vector<uchar> &data)
{
    const QByteArray entropyOnly = zlibStream(data, Z_DEFAULT_COMPRESSION, Z_HUFFMAN_ONLY);
    const QByteArray quickMatches = quickMatchStream(data);
    if (quickMatches.isEmpty() || quickMatches.size() >= entropyOnly.size())
        return smaller(entropyOnly, quickMatches);
    return smaller(quickMatches, zlibStream(data, Z_DEFAULT_COMPRESSION, Z_FILTERED));
}

void appendU32(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendU32(out, quint32(data.size()));
    const int start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto *typed = reinterpret_cast<const uchar *>(out.constData() + start);
    appendU32(out, quint32(libdeflate_crc32(0, typed, std::size_t(out.size() - start))));
}

// The PNG colour type for an image format; -1 for formats not written.
int colourType(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale8:
        return 0;
    case QImage::Format_RGB888:
        return 2;
    case QImage::Format_RGBA8888:
        return 6;
    default:
        return -1;
    }
}

} // namespace

QByteArray encodePng(const QImage &image)
{
    const int colour = colourType(image.format());
    if (colour < 0 || image.isNull())
        return QByteArray();
    const QByteArray compressed = compressedRows(filteredRows(image, image.depth() / 8));
    if (compressed.isEmpty())
        return QByteArray();
    QByteArray header;
    appendU32(header, quint32(image.width()));
    appendU32(header, quint32(image.height()));
    header.append(char(8)).append(char(colour)).append(3, '\0');

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + 12 + compressed.size() + 12);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", QByteArray());
    return png;
}
