#pragma once

#include <QString>

// Settings for the window's tests: a fresh configuration kept in scratchFolder and the
// discovery announcement aimed at this machine's discard port. Call before the global
// object is first used.
void prepareUiSettings(const QString &scratchFolder);
