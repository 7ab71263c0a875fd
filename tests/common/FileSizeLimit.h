#pragma once

#include <sys/resource.h>

// While it exists, no file of this process may grow past `bytes`: writes beyond that
// fail (even for root), which makes a disk that is full or read-only easy to stand in
// for. The signal such a write would raise is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
};
