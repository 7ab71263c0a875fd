#pragma once

#include <QString>

// Settings for the window's tests: a fresh configuration kept in scratchFolder, the
// discovery announcement aimed at this machine's discard port, and a stand-in for Java that
// notes each launch of the search engine, one line of arguments per launch, in
// engineLaunchLog(scratchFolder). Call before the global object is first used.
// Returns false when the stand-in could not be written.
bool prepareUiSettings(const QString &scratchFolder);
QString engineLaunchLog(const QString &scratchFolder);
