#include "media/FolderReadAheadPace.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr qint64 windowNs = 2000000;
constexpr qint64 longestRest = 64;
// The share of a window the walk's thread must have run for it to count as running all
// the time, but for the odd interruption.
constexpr double fullShare = 0.9;

qint64 nowNs(clockid_t clock)
{
    timespec time{};
    ::clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The threads running or waiting for a processor right now, all programs' together; -1
// when the system does not say.
int runnableThreads()
{
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    int runnable = -1;
    if (size > 0) {
        text[size] = '\0';
        std::sscanf(text, "%*s %*s %*s %d/", &runnable);
    }
    return runnable;
}

} // namespace

FolderReadAheadPace::FolderReadAheadPace()
{
    if (::pthread_getcpuclockid(::pthread_self(), &walkProcessorClock) != 0)
        walkProcessorClock = CLOCK_THREAD_CPUTIME_ID;
}

bool FolderReadAheadPace::helpersMayRead(int helpersRunning)
{
    const qint64 now = nowNs(CLOCK_MONOTONIC);
    if (windowStartNs >= 0 && now - windowStartNs < windowNs)
        return helping;
    const qint64 processor = nowNs(walkProcessorClock);
    if (windowStartNs >= 0)
        endWindow(double(processor - windowStartProcessorNs) >=
                      fullShare * double(now - windowStartNs),
                  helpersRunning);
    windowStartNs = now;
    windowStartProcessorNs = processor;
    return helping;
}

void FolderReadAheadPace::endWindow(bool walkRan, int helpersRunning)
{
    ++window;
    if (helping && !walkRan) {
        restWindows = std::min(restWindows * 2, longestRest);
        restUntil = window + restWindows;
    } else if (helping) {
        restWindows = 1;
    }
    // The other programs' threads leave a processor to the walk, and one to each helper
    // running or to one helper when none runs.
    static const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    const int runnable = runnableThreads();
    const int others = runnable - 1 - helpersRunning;
    const bool processorFree =
        runnable < 0 || others + 1 + std::max(helpersRunning, 1) <= processors;
    helping = walkRan && processorFree && window >= restUntil;
}
