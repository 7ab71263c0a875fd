/*
 * Keeps a stop flag and the watched socket under one mutex, which the connection's thread and the
 * stopping thread share. A condition variable wakes any pause at once.
 */
#include "client/ConnectionStop.h"

#include <sys/socket.h>

void ConnectionStop::watch(int descriptor)
{
    std::lock_guard<std::mutex> lock(mutex);
    watched = descriptor;
    // A stop requested before the socket was watched still shuts it down here.
    if (stopRequested)
        ::shutdown(watched, SHUT_RDWR);
}

void ConnectionStop::forget()
{
    std::lock_guard<std::mutex> lock(mutex);
    watched = -1;
}

void ConnectionStop::request()
{
    std::lock_guard<std::mutex> lock(mutex);
    stopRequested = true;
    if (watched >= 0)
        ::shutdown(watched, SHUT_RDWR);
    woken.notify_all();
}

bool ConnectionStop::requested() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return stopRequested;
}

bool ConnectionStop::pause(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(mutex);
    return !woken.wait_for(lock, duration, [this] { return stopRequested; });
}
