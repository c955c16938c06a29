#pragma once
// The platform's wall clock: what expiries measured in hours (the app-open ad's)
// run on. On a device it is the system clock, which keeps going while the app is
// in the background and the frame clock stands still.
#include <chrono>

namespace sdk {

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    // The current date and time; callable from any thread.
    virtual TimePoint Now() const = 0;
};

} // namespace sdk
