/*
 * Wraps libheif for one picture held in memory. The constructor reads the container into a context
 * and takes the primary image handle. read() then hands decode() either the smallest thumbnail
 * covering the requested size or the primary image. The context and handles are owned by
 * unique_ptrs whose deleters call libheif's free and release functions. Decoded pixels are not
 * copied: decode() wraps libheif's plane in a QImage that releases the heif_image when it goes.
 */
#include "media/HeifReader.h"

#include "media/PictureFormat.h"

#include <libheif/heif.h>

#include <vector>

namespace {

// libheif registers its decoders once, before the first file is read.
void initialiseLibrary()
{
    // The function-local static makes heif_init run once, even with several threads; its result is
    // not acted on.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    Q_UNUSED(initialised);
}

QSize sizeOf(const heif_image_handle *handle)
{
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

bool covers(const QSize &size, const QSize &atLeast)
{
    return size.width() >= atLeast.width() && size.height() >= atLeast.height();
}

qint64 area(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

void releaseImage(void *image)
{
    heif_image_release(static_cast<heif_image *>(image));
}

struct OptionsFree
{
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};

} // namespace

void HeifReader::ContextFree::operator()(heif_context *context) const
{
    heif_context_free(context);
}

void HeifReader::HandleRelease::operator()(heif_image_handle *handle) const
{
    heif_image_handle_release(handle);
}

HeifReader::HeifReader(const QByteArray &content)
{
    initialiseLibrary();
    context.reset(heif_context_alloc());
    // The context reads content without copying it, so content must outlive the reader; on a
    // failed read primary stays null and read() returns a null image.
    if (!context || heif_context_read_from_memory_without_copy(context.get(), content.constData(),
                                                               size_t(content.size()), nullptr)
                            .code != heif_error_Ok)
        return;
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code == heif_error_Ok)
        primary.reset(handle);
}

HeifReader::~HeifReader() = default;

QSize HeifReader::size() const
{
    return primary ? sizeOf(primary.get()) : QSize();
}

QImage HeifReader::read(const QSize &atLeast)
{
    if (!primary)
        return QImage();
    const Handle thumbnail = thumbnailCovering(atLeast);
    return decode(thumbnail ? thumbnail.get() : primary.get());
}

HeifReader::Handle HeifReader::thumbnailCovering(const QSize &atLeast) const
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
    std::vector<heif_item_id> ids(std::size_t(std::max(0, count)));
    const int listed =
        heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), count);
    Handle best;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle *found = nullptr;
        if (heif_image_handle_get_thumbnail(primary.get(), ids[std::size_t(i)], &found).code !=
            heif_error_Ok)
            continue;
        Handle thumbnail(found);
        const QSize size = sizeOf(found);
        // A thumbnail is kept only when it covers atLeast on both sides and is smaller than the
        // best so far; e.g. for 512x384, thumbnails of 320x240 and 1024x768 leave 1024x768, and
        // with none covering, the null Handle sends read() to the primary image.
        if (covers(size, atLeast) && (!best || area(size) < area(sizeOf(best.get()))))
            best = std::move(thumbnail);
    }
    return best;
}

// The decoded pixels stay in libheif's image, which the QImage releases when it goes.
QImage HeifReader::decode(const heif_image_handle *handle)
{
    const QSize size = sizeOf(handle);
    // The pixel limit is checked on the handle's size, before decoding allocates anything; area is
    // computed in 64 bits so large sides can't overflow.
    if (size.isEmpty() || area(size) > maxWholePixels)
        return QImage();
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    heif_image *decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.get())
            .code != heif_error_Ok)
        return QImage();
    int stride = 0;
    uint8_t *pixels = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    const int bits = heif_image_get_bits_per_pixel(decoded, heif_channel_interleaved);
    // Only 24 or 32 bits per pixel match the QImage formats chosen below; anything else is
    // released here, since no QImage owns it yet.
    if (!pixels || width <= 0 || height <= 0 || bits != (alpha ? 32 : 24)) {
        heif_image_release(decoded);
        return QImage();
    }
    const QImage::Format format = !alpha ? QImage::Format_RGB888
                                  : heif_image_handle_is_premultiplied_alpha(handle)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    return QImage(pixels, width, height, stride, format, releaseImage, decoded);
}
