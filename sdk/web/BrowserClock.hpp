#pragma once
// The browser's wall clock: the system's date and time, which keeps going while the
// page is hidden (the frame clock stands still then), as a phone's does.
#include "sdk/Clock.hpp"

namespace sdk {

class BrowserClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

} // namespace sdk
