#pragma once

#include <QtGlobal>

// Whether helper threads should read ahead of a walk now: only while the walk's own
// thread runs whenever it wants to. A helper adds a processor only where one is free;
// on a machine busy with other work it would take its time from the walk's, and when it
// has to give up its processor in the middle of a folder the walk comes to next, it holds
// the walk up until it runs again. So the walk's thread measures, in windows of a few
// milliseconds, the share of the time it gets to run. Helpers read while it runs all the
// time; when it did not while they read, they leave it alone for a number of windows,
// which doubles each time in a row that happens.
//
// Not thread-safe: the read-ahead calls it under its lock.
class FolderReadAheadPace
{
public:
    // The walk's thread took a folder.
    void tick();
    bool helpersMayRead() const { return helping; }

private:
    void endWindow(bool walkRan);

    qint64 windowStartNs = -1;
    qint64 windowStartProcessorNs = 0;
    qint64 window = 0;
    qint64 restWindows = 1;
    qint64 restUntil = 0;
    // Not before the walk has run one window.
    bool helping = false;
};
