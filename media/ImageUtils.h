#pragma once

#include <QByteArray>
#include <QString>

class ServedFile;

class ImageUtils
{
public:
    // Makes the PNG thumbnail of the picture at path into out: the picture turned upright
    // as it says it was taken, then, when a side exceeds 511 pixels, shrunk so that its
    // longer side is 512. Returns false, leaving out untouched, when path is not a
    // regular file that can be opened; returns true with out empty when its content is
    // not a picture.
    //
    // Only JPEG, PNG, BMP and GIF content counts as a picture, and, with modernPictures,
    // HEIC, HEIF, AVIF and WebP; each is decoded by a decoder named for it, whatever the
    // file's name says and whichever image plug-ins are installed.
    static bool loadThumbnail(const QString &path, QByteArray &out, bool modernPictures);

    // The PNG thumbnail of an opened picture, as loadThumbnail() makes it; empty when
    // its content is not a picture (or, at over 512 MiB, is not taken for one).
    static QByteArray makeThumbnail(const ServedFile &file, bool modernPictures);
};
