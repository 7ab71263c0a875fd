#pragma once

#include <atomic>

// The number of rows in the desktop's list of connected phones: the list sets it, the
// connections read it for their log lines. Safe from any thread.
class ConnectionCount
{
public:
    int load() const { return value.load(); }
    void store(int count) { value.store(count); }

private:
    std::atomic<int> value{0};
};
