#pragma once

#include <QtGlobal>

// Whether the process runs: it exists and has not ended (an ended child that was not
// reaped yet is a zombie, which does not count).
bool processIsRunning(qint64 pid);
