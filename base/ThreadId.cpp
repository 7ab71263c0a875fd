/*
 * Returns the calling thread's kernel id by calling gettid through syscall.
 */
#include "base/ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

qint64 threadId()
{
    return static_cast<qint64>(::syscall(SYS_gettid));
}
