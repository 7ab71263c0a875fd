#pragma once

#include <QString>

// Whether path lies in the folder root or is root itself. Both must be non-empty and
// absolute; they are compared component by component once cleaned of ".", ".." and
// doubled separators, so "/home/u/pics2" is not inside "/home/u/pics" and every
// absolute path is inside "/". Purely lexical: links inside root are not resolved.
bool isInsideFolder(const QString &path, const QString &root);
