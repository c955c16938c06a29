#pragma once
// The stand-ins' clock: a fixed start plus the frame time ticked so far, so that a
// headless run repeats to the second whatever the date. Unlike a device's clock it
// stands still while the game is paused in the background.
#include "sdk/Clock.hpp"

#include <atomic>

namespace sdk {

class DesktopClock final : public Clock {
public:
    static constexpr std::chrono::sys_seconds kStart{std::chrono::seconds(1735689600)}; // 2025-01-01 UTC

    // kStart plus the frame time ticked so far; any thread.
    TimePoint Now() const override;
    // One frame of dt seconds; main thread.
    void Tick(float dt);

private:
    std::atomic<double> elapsedSeconds_{0};
};

} // namespace sdk
