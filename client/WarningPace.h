#pragma once

#include <chrono>
#include <optional>

// Lets a warning that may repeat many times a second reach the log at most once per
// interval.
class WarningPace
{
public:
    explicit WarningPace(std::chrono::seconds interval) : interval(interval) {}

    // True for the first call, then once the interval has passed since the last true.
    bool due()
    {
        const auto now = std::chrono::steady_clock::now();
        if (last && now - *last < interval)
            return false;
        last = now;
        return true;
    }

private:
    std::chrono::seconds interval;
    std::optional<std::chrono::steady_clock::time_point> last;
};
