/*
 * Doubles the relaunch delay up to a cap, and starts over after a healthy run.
 */
#include "search/RelaunchBackoff.h"

RelaunchBackoff::RelaunchBackoff(int firstMs, int longestMs, int healthyMs)
    : first(firstMs), longest(longestMs), healthy(healthyMs), next(firstMs)
{
}

int RelaunchBackoff::delayAfter(qint64 ranMs)
{
    if (ranMs >= healthy)
        reset();
    const int delay = next;
    // With 1000 and 60000, the delays are 1000, 2000, 4000 and so on, up to 60000.
    next = qMin(longest, 2 * next);
    return delay;
}
