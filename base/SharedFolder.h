#pragma once

#include <QString>

#include <optional>

// The form of path that the phones' commands work on, when path names something the
// shared folder root shows them; nothing otherwise. Both must be absolute. path is
// cleaned of ".", ".." and doubled separators as text, and must then be root or lie
// below it, with no name below root hidden (starting with ".") and no NUL character.
// Every file operation works on the cleaned form, never on the text a phone sent: the
// system would resolve ".." after following a link, and would stop reading at a NUL.
// Links the user placed inside root are followed as usual.
std::optional<QString> sharedPath(const QString &path, const QString &root);

// Whether sharedPath() accepts path for root: "/home/u/pics2" is not inside
// "/home/u/pics", "/home/u/pics/.cache/a.png" is not either, and every absolute path
// without a hidden name is inside "/".
bool isInsideFolder(const QString &path, const QString &root);
