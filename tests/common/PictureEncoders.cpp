/*
 * Writes test pictures as HEIC, AVIF, still and animated WebP, and builds a minimal EXIF
 * orientation block, using libheif, libwebp and its mux library. Small owning holders release the
 * library objects on every early return, and each public encoder gives an empty QByteArray on
 * failure instead of a partial file. encodeHeif turns the QImage into a libheif image, encodes it,
 * adds EXIF and a thumbnail to the same context, then writes the whole file through a callback
 * that appends to a QByteArray.
 */
#include "tests/common/PictureEncoders.h"

#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <memory>

namespace {

// Owns the context, encoder and options of one encode; the encoder is set only after a successful
// format lookup, hence the null check on release.
struct HeifParts
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_encoding_options *options = heif_encoding_options_alloc();

    ~HeifParts()
    {
        heif_encoding_options_free(options);
        if (encoder)
            heif_encoder_release(encoder);
        heif_context_free(context);
    }
};

struct HeifImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using HeifImage = std::unique_ptr<heif_image, HeifImageRelease>;

// image as interleaved 8-bit RGB(A), or 10-bit little-endian words per channel.
HeifImage heifImageOf(const QImage &image, int bitDepth)
{
    // Qt's RGBA8888 and RGB888 keep bytes in R, G, B (A) order, matching libheif's interleaved
    // layouts byte for byte.
    const bool alpha = image.hasAlphaChannel();
    const QImage source =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int channels = alpha ? 4 : 3;
    const heif_chroma chroma =
        bitDepth > 8
            ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
            : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image *created = nullptr;
    if (heif_image_create(source.width(), source.height(), heif_colorspace_RGB, chroma, &created)
            .code != heif_error_Ok)
        return nullptr;
    // Owned from here on, so the early return below releases the image.
    HeifImage result(created);
    if (heif_image_add_plane(created, heif_channel_interleaved, source.width(), source.height(),
                             bitDepth)
            .code != heif_error_Ok)
        return nullptr;
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
    for (int y = 0; y < source.height(); ++y) {
        const uchar *in = source.constScanLine(y);
        // Output rows are placed by libheif's stride, which can be wider than the pixel data,
        // while input rows come from Qt's own scanline pointers.
        uint8_t *out = plane + qsizetype(y) * stride;
        for (int i = 0; i < source.width() * channels; ++i) {
            if (bitDepth > 8) {
                // Widens 8 bits to 10 by repeating the top two bits at the bottom: 255 becomes
                // 1023 and 128 becomes 514, so full intensity stays full.
                const quint16 word = quint16(in[i] << 2 | in[i] >> 6);
                // Low byte first, as the _LE chroma requires.
                out[2 * i] = uint8_t(word & 0xff);
                out[2 * i + 1] = uint8_t(word >> 8);
            } else {
                out[i] = in[i];
            }
        }
    }
    return result;
}

heif_error appendBytes(heif_context *, const void *data, size_t size, void *userdata)
{
    // Appending cannot fail, so the writer always reports success to libheif.
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), int(size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// A speed of 9 for AV1 or the ultrafast preset for HEVC; false when the encoder rejects the
// parameter.
bool setFastest(heif_encoder *encoder, bool avif)
{
    if (avif)
        return heif_encoder_set_parameter_integer(encoder, "speed", 9).code == heif_error_Ok;
    return heif_encoder_set_parameter_string(encoder, "preset", "ultrafast").code == heif_error_Ok;
}

struct PictureFree
{
    // WebPPictureFree releases only the buffers the picture owns, so the struct itself is deleted
    // here too.
    void operator()(WebPPicture *picture) const
    {
        WebPPictureFree(picture);
        delete picture;
    }
};
using Picture = std::unique_ptr<WebPPicture, PictureFree>;

Picture webpPictureOf(const QImage &image)
{
    Picture picture(new WebPPicture);
    if (!WebPPictureInit(picture.get()))
        return nullptr;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    picture->use_argb = 1;
    picture->width = rgba.width();
    picture->height = rgba.height();
    if (!WebPPictureImportRGBA(picture.get(), rgba.constBits(), int(rgba.bytesPerLine())))
        return nullptr;
    return picture;
}

// Copies the bytes out before WebPDataClear frees libwebp's buffer.
QByteArray takeWebPData(WebPData &data)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data.bytes), int(data.size));
    WebPDataClear(&data);
    return bytes;
}

QByteArray withExif(const QByteArray &webp, quint16 orientation)
{
    const WebPData image{reinterpret_cast<const uint8_t *>(webp.constData()), size_t(webp.size())};
    const QByteArray tiff = exifTiff(orientation);
    const WebPData exif{reinterpret_cast<const uint8_t *>(tiff.constData()), size_t(tiff.size())};
    // The final 1 makes the mux copy the image, and the EXIF chunk below is copied the same way,
    // so webp and tiff only need to outlive these calls.
    std::unique_ptr<WebPMux, void (*)(WebPMux *)> mux(WebPMuxCreate(&image, 1), WebPMuxDelete);
    WebPData assembled{};
    if (!mux || WebPMuxSetChunk(mux.get(), "EXIF", &exif, 1) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        return QByteArray();
    return takeWebPData(assembled);
}

} // namespace

QByteArray encodeHeif(const QImage &image, const HeifOptions &options)
{
    HeifParts parts;
    const HeifImage primary = heifImageOf(image, options.bitDepth);
    if (!primary ||
        heif_context_get_encoder_for_format(
            parts.context, options.avif ? heif_compression_AV1 : heif_compression_HEVC,
            &parts.encoder)
                .code != heif_error_Ok ||
        !setFastest(parts.encoder, options.avif))
        return QByteArray();
    heif_encoder_set_lossy_quality(parts.encoder, 90);
    // heif_orientation numbers orientations as EXIF does, so the value casts across directly.
    parts.options->image_orientation = heif_orientation(options.orientation);
    heif_image_handle *handle = nullptr;
    if (heif_context_encode_image(parts.context, primary.get(), parts.encoder, parts.options,
                                  &handle)
            .code != heif_error_Ok)
        return QByteArray();
    const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> primaryHandle(
        handle, heif_image_handle_release);
    // The block is built even for 0 but added to the file only for other values.
    const QByteArray exif = exifTiff(quint16(options.exifOrientation));
    if (options.exifOrientation != 0 &&
        heif_context_add_exif_metadata(parts.context, handle, exif.constData(), exif.size()).code !=
            heif_error_Ok)
        return QByteArray();
    if (!options.thumbnail.isNull()) {
        const HeifImage thumbnail = heifImageOf(options.thumbnail, options.bitDepth);
        heif_image_handle *thumbnailHandle = nullptr;
        // A missing thumbnail handle counts as failure as well as an error code.
        if (!thumbnail ||
            heif_context_encode_thumbnail(parts.context, thumbnail.get(), handle, parts.encoder,
                                          parts.options, options.thumbnailBox, &thumbnailHandle)
                    .code != heif_error_Ok ||
            !thumbnailHandle)
            return QByteArray();
        // The context keeps the thumbnail; only this handle reference is dropped.
        heif_image_handle_release(thumbnailHandle);
    }
    QByteArray bytes;
    // Writer API version 1; its userdata is the bytes buffer passed to heif_context_write.
    heif_writer writer{1, appendBytes};
    if (heif_context_write(parts.context, &writer, &bytes).code != heif_error_Ok)
        return QByteArray();
    return bytes;
}

QByteArray encodeWebp(const QImage &image, int exifOrientation)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage source =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // On failure the encoders return size 0, which yields an empty webp below and skips the EXIF
    // step.
    uint8_t *output = nullptr;
    const size_t size =
        alpha ? WebPEncodeLosslessRGBA(source.constBits(), source.width(), source.height(),
                                       int(source.bytesPerLine()), &output)
              : WebPEncodeRGB(source.constBits(), source.width(), source.height(),
                              int(source.bytesPerLine()), 90, &output);
    const QByteArray webp(reinterpret_cast<const char *>(output), int(size));
    WebPFree(output);
    return exifOrientation == 0 || webp.isEmpty() ? webp : withExif(webp, quint16(exifOrientation));
}

QByteArray encodeAnimatedWebp(const QVector<QImage> &frames)
{
    WebPAnimEncoderOptions animationOptions;
    WebPConfig config;
    if (frames.isEmpty() || !WebPAnimEncoderOptionsInit(&animationOptions) ||
        !WebPConfigInit(&config))
        return QByteArray();
    const QSize size = frames.first().size();
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder *)> encoder(
        WebPAnimEncoderNew(size.width(), size.height(), &animationOptions), WebPAnimEncoderDelete);
    int timestamp = 0;
    for (const QImage &frame : frames) {
        const Picture picture = webpPictureOf(frame);
        // The encoder is checked inside the loop, so a failed WebPAnimEncoderNew returns empty at
        // the first frame.
        if (!encoder || !picture ||
            !WebPAnimEncoderAdd(encoder.get(), picture.get(), timestamp, &config))
            return QByteArray();
        // Frames start at 0, 100, 200 ms and so on; the closing null frame at the next timestamp
        // gives the last one its 100 ms too.
        timestamp += 100;
    }
    WebPData assembled{};
    // Adding a null picture flushes the encoder before assembly.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
        !WebPAnimEncoderAssemble(encoder.get(), &assembled))
        return QByteArray();
    return takeWebPData(assembled);
}

QByteArray exifTiff(quint16 orientation)
{
    QByteArray tiff = QByteArray::fromHex("4D4D002A00000008"); // big-endian, first IFD at 8
    tiff += QByteArray::fromHex("0001"                         // one entry:
                                "0112000300000001");           // orientation, SHORT, count 1
    // The SHORT fills the first two of the entry's four value bytes, high byte first: orientation
    // 6 gives 00 06 then two zero bytes, for 26 bytes in all.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray::fromHex("0000"
                                "00000000"); // padding; no next IFD
    return tiff;
}
