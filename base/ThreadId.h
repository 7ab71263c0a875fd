#pragma once

#include <QtGlobal>

// The calling thread's kernel thread id, as log lines show it.
qint64 threadId();
