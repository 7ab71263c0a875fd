#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

struct heif_context;
struct heif_image_handle;

// Decodes HEIC, HEIF and AVIF pictures held in memory with libheif. The pictures come
// upright: libheif turns and mirrors them as their irot and imir properties say (their
// EXIF orientation, if any, only repeats that and is not applied again). Colour is
// decoded to 8-bit RGB with the picture's own matrix, deeper pictures brought to 8 bits.
class HeifReader
{
public:
    // Reads the structure of content, which must outlive the reader.
    explicit HeifReader(const QByteArray &content);
    ~HeifReader();
    HeifReader(const HeifReader &) = delete;
    HeifReader &operator=(const HeifReader &) = delete;

    // Whether the file holds a primary image.
    bool isValid() const { return primary != nullptr; }
    // The size of the primary image as shown, turned and mirrored.
    QSize size() const;

    // Decodes the smallest embedded thumbnail at least atLeast on both sides, or else the
    // primary image, as RGB888 or, with transparency, RGBA8888 (premultiplied when stored
    // so). A null image when the data is broken or the image has over maxWholePixels.
    QImage read(const QSize &atLeast);

private:
    struct ContextFree
    {
        void operator()(heif_context *context) const;
    };
    struct HandleRelease
    {
        void operator()(heif_image_handle *handle) const;
    };
    using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

    Handle thumbnailCovering(const QSize &atLeast) const;
    static QImage decode(const heif_image_handle *handle);

    std::unique_ptr<heif_context, ContextFree> context;
    Handle primary;
};
