#pragma once

#include <QByteArray>

// The kinds of content the thumbnails are made of, told apart by their first bytes
// and never by a file's name. Anything else is no picture to us, whatever an installed
// image plug-in would make of it.
enum class PictureFormat
{
    None,
    Jpeg,
    Png,
    Bmp,
    Gif,
    Heif, // HEIC, HEIF and AVIF: an ISO media file whose brands say it holds still images
    WebP,
};

PictureFormat pictureFormat(const QByteArray &content);

// The largest picture, in pixels, decoded whole rather than shrunk while decoding
// (HEIF and AVIF images, WebP animations): 16384 by 16384, as big as a WebP gets.
constexpr qint64 maxWholePixels = qint64(1) << 28;

// Whether format is one of the formats shared only when the user turns them on.
bool isModernFormat(PictureFormat format);
