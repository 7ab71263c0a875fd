#include "media/WebpReader.h"

#include "media/ExifOrientation.h"
#include "media/PictureFormat.h"

#include <webp/demux.h>

#include <memory>

namespace {

const uint8_t *bytesOf(const QByteArray &content)
{
    return reinterpret_cast<const uint8_t *>(content.constData());
}

struct DemuxerDelete
{
    void operator()(WebPDemuxer *demuxer) const { WebPDemuxDelete(demuxer); }
};

struct AnimationDecoderDelete
{
    void operator()(WebPAnimDecoder *decoder) const { WebPAnimDecoderDelete(decoder); }
};

// Writers differ on whether the EXIF chunk starts with "Exif\0\0" or with the TIFF
// structure itself.
int orientationOfChunk(const WebPData &chunk)
{
    if (const auto found = readExifOrientation(chunk.bytes, qsizetype(chunk.size)))
        return *found;
    return readTiffOrientation(chunk.bytes, qsizetype(chunk.size));
}

} // namespace

WebpReader::WebpReader(const QByteArray &content) : content(content)
{
    valid = WebPGetFeatures(bytesOf(content), size_t(content.size()), &features) == VP8_STATUS_OK &&
            features.width > 0 && features.height > 0;
    if (valid)
        readOrientation();
}

void WebpReader::readOrientation()
{
    const WebPData data{bytesOf(content), size_t(content.size())};
    const std::unique_ptr<WebPDemuxer, DemuxerDelete> demuxer(WebPDemux(&data));
    WebPChunkIterator chunk{};
    if (!demuxer || !WebPDemuxGetChunk(demuxer.get(), "EXIF", 1, &chunk))
        return;
    exifOrientation = orientationOfChunk(chunk.chunk);
    WebPDemuxReleaseChunkIterator(&chunk);
}

QImage WebpReader::read(const QSize &atLeast) const
{
    if (!valid)
        return QImage();
    if (features.has_animation)
        return readFirstFrame();
    return readStill(atLeast.boundedTo(storedSize()).expandedTo(QSize(1, 1)));
}

// libwebp scales while it decodes, averaging the area each output pixel covers, and
// writes straight into the image. Scaling, it leaves out the smooth chroma upsampling
// by itself, and shrinking to less than three quarters the deblocking filter too: neither
// could show in the result. Most of the time then goes to reading the coefficients, on
// the calling thread; the decoder's own second thread rebuilds and scales the pixels
// meanwhile, as libvips has it do for its thumbnails. Where no thread can be started,
// the calling thread does it all.
QImage WebpReader::readStill(const QSize &size) const
{
    const bool alpha = features.has_alpha;
    QImage image(size, alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
    if (image.isNull())
        return QImage();
    const VP8StatusCode status = decodeInto(image, true);
    if (status == VP8_STATUS_OK ||
        (status == VP8_STATUS_OUT_OF_MEMORY && decodeInto(image, false) == VP8_STATUS_OK))
        return image;
    return QImage();
}

VP8StatusCode WebpReader::decodeInto(QImage &image, bool twoThreads) const
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return VP8_STATUS_INVALID_PARAM;
    config.options.use_scaling = image.size() != storedSize();
    config.options.scaled_width = image.width();
    config.options.scaled_height = image.height();
    config.options.use_threads = twoThreads;
    config.output.colorspace = image.hasAlphaChannel() ? MODE_rgbA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = image.bytesPerLine();
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const VP8StatusCode status = WebPDecode(bytesOf(content), size_t(content.size()), &config);
    WebPFreeDecBuffer(&config.output);
    return status;
}

QImage WebpReader::readFirstFrame() const
{
    if (qint64(features.width) * features.height > maxWholePixels)
        return QImage();
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return QImage();
    options.color_mode = MODE_rgbA;
    const WebPData data{bytesOf(content), size_t(content.size())};
    const std::unique_ptr<WebPAnimDecoder, AnimationDecoderDelete> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info{};
    uint8_t *canvas = nullptr;
    int timestamp = 0;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) ||
        !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
        return QImage();
    const int width = int(info.canvas_width);
    const int height = int(info.canvas_height);
    return QImage(canvas, width, height, width * 4, QImage::Format_RGBA8888_Premultiplied)
        .convertToFormat(features.has_alpha ? QImage::Format_RGBA8888_Premultiplied
                                            : QImage::Format_RGB888);
}
