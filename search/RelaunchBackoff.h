#pragma once

#include <QtGlobal>

// How long to wait before launching an engine that failed again: the first delay, then
// twice as long each time up to the longest, and the first delay again once an engine
// had run well for a while before it failed.
class RelaunchBackoff
{
public:
    RelaunchBackoff(int firstMs, int longestMs, int healthyMs);

    // The delay before the next launch, after an engine that ran for ranMs failed.
    int delayAfter(qint64 ranMs);
    void reset() { next = first; }

private:
    int first;
    int longest;
    int healthy;
    int next;
};
