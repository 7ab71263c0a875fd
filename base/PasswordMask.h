#pragma once

#include <QString>

// What logs show in place of a white-list password: a fixed mask that does not
// reveal the password's length either.
inline const QString passwordMask = QStringLiteral("********");
