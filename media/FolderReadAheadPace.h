#pragma once

#include <QtGlobal>

#include <time.h>

// Whether helper threads should read ahead of a walk now: only while a processor is free
// for one of them and the walk's own thread runs whenever it wants to. On a machine busy
// with other work a helper would take its time from the walk's, since the scheduler
// shares the processors between programs rather than threads; and when it has to give
// up its processor in the middle of a folder the walk comes to next, it holds the walk
// up until it runs again. So both are looked at in windows of a few milliseconds: the
// threads the machine has to run, and the share of the time the walk's thread got to
// run. When the walk did not run all the time while helpers read, they leave it alone
// for a number of windows, which doubles each time in a row that happens.
//
// Not thread-safe: the read-ahead calls it under its lock, from any of its threads.
class FolderReadAheadPace
{
public:
    // On the walk's thread, which it then measures.
    FolderReadAheadPace();

    // helpersRunning: the helpers not waiting for a folder.
    bool helpersMayRead(int helpersRunning);

private:
    void endWindow(bool walkRan, int helpersRunning);

    clockid_t walkProcessorClock;
    qint64 windowStartNs = -1;
    qint64 windowStartProcessorNs = 0;
    qint64 window = 0;
    qint64 restWindows = 1;
    qint64 restUntil = 0;
    // Not before the walk has run one window.
    bool helping = false;
};
