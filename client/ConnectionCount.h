#pragma once

#include <atomic>

// The number of rows in the desktop's list of connected phones; kept by the window's
// global object, read for log lines.
extern std::atomic<int> connectionCount;
