#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// How another thread ends a connection that may be blocked: a stop request wakes a
// pause at once and shuts the watched socket down, which ends any read or write
// waiting on it. Used by the connection's thread and by whoever stops it.
class ConnectionStop
{
public:
    // The socket to shut down on a stop request, until forget() (call it before the
    // descriptor is closed, so a later request never touches a reused number).
    void watch(int descriptor);
    void forget();

    void request();
    bool requested() const;
    // Waits `duration` or until a stop is requested; false when stopped.
    bool pause(std::chrono::milliseconds duration);

private:
    mutable std::mutex mutex;
    std::condition_variable woken;
    bool stopRequested = false;
    int watched = -1;
};
