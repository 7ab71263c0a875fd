/*
 * Shrinks and reorients images byte by byte in their own format. shrinkImage builds one Coverage
 * for rows and one for columns. For each output row it sums the covered source rows into a float
 * buffer, weighting each row, then shrinks that buffer across into output pixels with the routine
 * picked for the pixel size. orientImage copies each output pixel from the stored position that
 * the Mapping for the orientation gives.
 */
#include "media/PixelGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// For each output position along one side, the first source position it covers and
// the share each covered source position has in it.
struct Coverage
{
    // first, count and offset hold one entry per output position; offset[i] is where that
    // position's count weights begin in weights.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset; // into weights
    std::vector<float> weights;
};

// Spreads from source positions evenly over to outputs, each from / to wide. For from 5 and to 2
// the scale is 2.5: output 0 covers sources 0 to 2 with weights 0.4, 0.4 and 0.2, and output 1
// covers sources 2 to 4 with 0.2, 0.4 and 0.4. Each output's weights add up to 1.
Coverage coverage(int from, int to)
{
    Coverage spans;
    const double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * scale;
        // The end is clamped so that floating-point error past the last source never makes a span
        // reach beyond from.
        const double end = std::min(double(from), (i + 1) * scale);
        const int first = int(start);
        const int last = std::min(from, int(std::ceil(end)));
        spans.first.push_back(first);
        spans.count.push_back(last - first);
        spans.offset.push_back(int(spans.weights.size()));
        for (int s = first; s < last; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(start, double(s));
            spans.weights.push_back(float(covered / scale));
        }
    }
    return spans;
}

// Sums the covered source rows into one row of floats.
void sumRows(const QImage &source, const Coverage &rows, int y, std::vector<float> &sum)
{
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float *weight = rows.weights.data() + rows.offset[y];
    for (int k = 0; k < rows.count[y]; ++k) {
        const uchar *line = source.constScanLine(rows.first[y] + k);
        const float w = weight[k];
        // Only width times channels bytes of each scan line are read, so any padding at the end of
        // a line is ignored.
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += w * line[i];
    }
}

template <int channels>
void shrinkRow(const std::vector<float> &sum, const Coverage &columns, uchar *out)
{
    const int width = int(columns.first.size());
    for (int x = 0; x < width; ++x) {
        const float *weight = columns.weights.data() + columns.offset[x];
        const float *in = sum.data() + std::size_t(columns.first[x]) * channels;
        float value[channels] = {};
        for (int k = 0; k < columns.count[x]; ++k) {
            for (int c = 0; c < channels; ++c)
                value[c] += weight[k] * in[k * channels + c];
        }
        for (int c = 0; c < channels; ++c)
            *out++ = uchar(std::min(255.0f, value[c] + 0.5f));
    }
}

using RowShrinker = void (*)(const std::vector<float> &, const Coverage &, uchar *);

// By bytes per pixel: Grayscale8, RGB888, RGBA8888.
RowShrinker rowShrinker(int channels)
{
    switch (channels) {
    case 1:
        return shrinkRow<1>;
    case 3:
        return shrinkRow<3>;
    // Any other byte count is treated as four.
    default:
        return shrinkRow<4>;
    }
}

// Where output pixel (x, y) of an image turned by an EXIF orientation is found in the
// stored image of size w by h: sx = ax * x + bx * y + cx, sy likewise.
struct Mapping
{
    int ax, bx, cx, ay, by, cy;
};

Mapping mappingFor(int orientation, int w, int h)
{
    switch (orientation) {
    case 2:
        return {-1, 0, w - 1, 0, 1, 0};
    case 3:
        return {-1, 0, w - 1, 0, -1, h - 1};
    case 4:
        return {1, 0, 0, 0, -1, h - 1};
    case 5:
        return {0, 1, 0, 1, 0, 0};
    case 6:
        return {0, 1, 0, -1, 0, h - 1};
    case 7:
        return {0, -1, w - 1, -1, 0, h - 1};
    case 8:
        return {0, -1, w - 1, 1, 0, 0};
    default:
        return {1, 0, 0, 0, 1, 0};
    }
}

} // namespace

QImage shrinkImage(const QImage &source, const QSize &target)
{
    if (source.size() == target)
        return source;
    QImage out(target, source.format());
    if (out.isNull())
        return out;
    const int channels = source.depth() / 8;
    const Coverage rows = coverage(source.height(), target.height());
    const Coverage columns = coverage(source.width(), target.width());
    const RowShrinker shrinkRow = rowShrinker(channels);
    std::vector<float> sum(std::size_t(source.width()) * channels);
    for (int y = 0; y < target.height(); ++y) {
        sumRows(source, rows, y, sum);
        shrinkRow(sum, columns, out.scanLine(y));
    }
    return out;
}

QImage orientImage(const QImage &source, int orientation)
{
    if (orientation <= 1 || orientation > 8)
        return source;
    const int w = source.width();
    const int h = source.height();
    // Orientations 5 to 8 turn the picture a quarter, so the output swaps width and height. For 6
    // the output is h wide and w high, and output (x, y) comes from stored (y, h - 1 - x).
    const bool sideways = orientation >= 5;
    QImage out(sideways ? h : w, sideways ? w : h, source.format());
    if (out.isNull())
        return out;
    const int bytes = source.depth() / 8;
    const Mapping m = mappingFor(orientation, w, h);
    for (int y = 0; y < out.height(); ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const int sx = m.ax * x + m.bx * y + m.cx;
            const int sy = m.ay * x + m.by * y + m.cy;
            std::memcpy(line + x * bytes, source.constScanLine(sy) + sx * bytes, bytes);
        }
    }
    return out;
}
