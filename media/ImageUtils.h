#pragma once

#include <QByteArray>
#include <QString>

class ImageUtils
{
public:
    // Makes the PNG thumbnail of the picture at path into out: the picture turned upright
    // as its EXIF orientation says, then, when a side exceeds 511 pixels, shrunk so that
    // its longer side is 512. Returns false, leaving out untouched, when the file can't
    // be opened; returns true with out empty when its content is not a picture.
    static bool loadThumbnail(const QString &path, QByteArray &out);
};
