/*
 * Defines a process-wide atomic integer counter that starts at zero.
 */
#include "client/ConnectionCount.h"

std::atomic<int> connectionCount{0};
