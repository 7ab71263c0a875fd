#pragma once

#include <QString>
#include <QStringList>

// The file name patterns, all in one place. Each is "*suffix", matched against the
// file name ignoring case, so IMG_1.JPG is a "*.jpg".

// The pictures the picture list collects.
extern const QStringList imageNameFilters;
// What a folder listing shows: the pictures and the documents.
extern const QStringList listNameFilters;

// Whether the name of the file at path matches imageNameFilters.
bool isPictureName(const QString &path);
