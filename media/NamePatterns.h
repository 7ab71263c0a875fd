#pragma once

#include <QString>
#include <QStringList>

// The file name patterns, all in one place. Each is "*suffix", matched against the
// file name ignoring case, so IMG_1.JPG is a "*.jpg". With `modern`, HEIC, HEIF, AVIF
// and WebP pictures count too (the window's switch).

// The pictures the picture list collects.
QStringList pictureNameFilters(bool modern);
// What a folder listing shows: the pictures and the documents.
QStringList listNameFilters(bool modern);

// Whether the name of the file at path matches pictureNameFilters(modern).
bool isPictureName(const QString &path, bool modern);
