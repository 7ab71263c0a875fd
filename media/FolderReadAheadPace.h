#pragma once

#include <QtGlobal>

#include <time.h>

// Whether helper threads should read ahead of a walk now: only while the walk's own
// thread runs whenever it wants to. A helper adds a processor only where one is free;
// on a machine busy with other work it would take its time from the walk's, and when it
// has to give up its processor in the middle of a folder the walk comes to next, it holds
// the walk up until it runs again. So the share of the time the walk's thread gets to
// run is measured in windows of a few milliseconds. Helpers read while it runs all the
// time; when it did not while they read, they leave it alone for a number of windows,
// which doubles each time in a row that happens.
//
// Not thread-safe: the read-ahead calls it under its lock, from any of its threads.
class FolderReadAheadPace
{
public:
    // On the walk's thread, which it then measures.
    FolderReadAheadPace();

    bool helpersMayRead();

private:
    void endWindow(bool walkRan);

    clockid_t walkProcessorClock;
    qint64 windowStartNs = -1;
    qint64 windowStartProcessorNs = 0;
    qint64 window = 0;
    qint64 restWindows = 1;
    qint64 restUntil = 0;
    // Not before the walk has run one window.
    bool helping = false;
};
