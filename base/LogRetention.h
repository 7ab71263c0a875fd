#pragma once

#include <QString>

// Deletes the oldest of the log files ("log-yyyyMMdd-hhmmss.txt") in `folder`, keeping
// the newest `keep`. Other files in the folder are left alone.
void pruneLogFiles(const QString &folder, int keep = 20);
