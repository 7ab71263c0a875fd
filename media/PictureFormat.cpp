#include "media/PictureFormat.h"

#include <QtEndian>

#include <array>

namespace {

// Brands of still images (and image sequences) coded with HEVC or AV1, or with whatever
// coding the image items name.
constexpr std::array<const char *, 12> heifBrands = {
    "heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1", "avif", "avis"};

bool isHeifBrand(const QByteArray &brand)
{
    for (const char *known : heifBrands) {
        if (brand == known)
            return true;
    }
    return false;
}

// The file type box comes first: its size, "ftyp", the major brand, a minor version and
// the compatible brands. Either the major brand or a compatible one must be an image
// brand; a video file ("isom", "mp42", ...) is none.
bool isHeif(const QByteArray &content)
{
    if (content.size() < 16 || content.mid(4, 4) != "ftyp")
        return false;
    const qsizetype boxSize =
        qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(content.constData()));
    if (boxSize < 16 || boxSize > content.size())
        return false;
    if (isHeifBrand(content.mid(8, 4)))
        return true;
    for (qsizetype at = 16; at + 4 <= boxSize; at += 4) {
        if (isHeifBrand(content.mid(at, 4)))
            return true;
    }
    return false;
}

bool isWebP(const QByteArray &content)
{
    return content.size() >= 16 && content.startsWith("RIFF") && content.mid(8, 4) == "WEBP";
}

} // namespace

PictureFormat pictureFormat(const QByteArray &content)
{
    if (content.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (content.startsWith("\x89PNG\r\n\x1A\n"))
        return PictureFormat::Png;
    if (content.startsWith("BM"))
        return PictureFormat::Bmp;
    if (content.startsWith("GIF87a") || content.startsWith("GIF89a"))
        return PictureFormat::Gif;
    if (isHeif(content))
        return PictureFormat::Heif;
    if (isWebP(content))
        return PictureFormat::WebP;
    return PictureFormat::None;
}

bool isModernFormat(PictureFormat format)
{
    return format == PictureFormat::Heif || format == PictureFormat::WebP;
}
