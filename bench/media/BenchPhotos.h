#pragma once

#include <QSize>
#include <QString>

// Writes a photo-like JPEG (quality 90) of the given size to path: smooth colour
// gradients with grain, different for every seed.
void makePhoto(const QString &path, int seed, const QSize &size);
