#pragma once

#include <QByteArray>
#include <QString>

// Keeps only the hits of a search engine reply whose "path" lies inside `folder`, the
// shared folder, by the same test the picture commands use. The reply is the engine's
// JSON array of {"path": ..., "content": ...} objects. When every hit is inside, the
// reply comes back byte for byte; otherwise the hits kept are written out again as a
// compact JSON array. A reply that is not such an array, or an empty folder, keeps
// nothing: what cannot be checked is not passed on.
QByteArray hitsInsideFolder(const QByteArray &reply, const QString &folder);
