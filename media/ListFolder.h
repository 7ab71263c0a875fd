#pragma once

#include "media/PathItem.h"

#include <QString>
#include <QVector>

// One level of folder: its sub-folders, then its files matching listNameFilters(modern),
// each group newest first with equal times by name. Hidden entries and broken links are
// left out, system folders are not; a missing folder or a file gives an empty list.
// Shares nothing, so any thread may call it.
QVector<PathItem> listFolder(const QString &folder, bool modern);
