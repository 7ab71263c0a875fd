#include "media/FolderReadAheadPace.h"

#include <algorithm>

#include <pthread.h>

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

} // namespace

FolderReadAheadPace::FolderReadAheadPace()
{
    if (::pthread_getcpuclockid(::pthread_self(), &walkProcessorClock) != 0)
        walkProcessorClock = CLOCK_THREAD_CPUTIME_ID;
}

bool FolderReadAheadPace::helpersMayRead()
{
    const qint64 now = nowNs(CLOCK_MONOTONIC);
    if (windowStartNs >= 0 && now - windowStartNs < windowNs)
        return helping;
    const qint64 processor = nowNs(walkProcessorClock);
    if (windowStartNs >= 0)
        endWindow(double(processor - windowStartProcessorNs) >=
                  fullShare * double(now - windowStartNs));
    windowStartNs = now;
    windowStartProcessorNs = processor;
    return helping;
}

void FolderReadAheadPace::endWindow(bool walkRan)
{
    ++window;
    if (helping && !walkRan) {
        restWindows = std::min(restWindows * 2, longestRest);
        restUntil = window + restWindows;
    } else if (helping) {
        restWindows = 1;
    }
    helping = walkRan && window >= restUntil;
}
