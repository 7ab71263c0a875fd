#pragma once

#include <QByteArray>
#include <QString>

class ServedFile;

class ImageUtils
{
public:
    // Makes the PNG thumbnail of the picture at path into out: the picture turned upright
    // as its EXIF orientation says, then, when a side exceeds 511 pixels, shrunk so that
    // its longer side is 512. Returns false, leaving out untouched, when path is not a
    // regular file that can be opened; returns true with out empty when its content is
    // not a picture.
    static bool loadThumbnail(const QString &path, QByteArray &out);

    // The PNG thumbnail of an opened picture, as loadThumbnail() makes it; empty when
    // its content is not a picture (or, at over 512 MiB, is not taken for one).
    static QByteArray makeThumbnail(const ServedFile &file);
};
