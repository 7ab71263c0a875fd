#pragma once

#include "base/ConfigFile.h"

#include <QString>

// The configuration of the window's tests: a fresh one kept in scratchFolder, with the
// discovery announcement aimed at this machine's discard port, away from any discovery
// test listening at the same time.
ConfigContents uiTestConfig(const QString &scratchFolder);
