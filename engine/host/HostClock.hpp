#pragma once
// The desktop host's clock for the frame pacer: a steady clock, thread sleeps,
// and SDL's wait for the next event, which leaves the event for the input to read.
// The browser build's (web/HostClock.cpp) never waits: the page's frames are paced
// by the browser.
#include "engine/host/FramePacer.hpp"

namespace engine {

class HostClock final : public FramePacer::Clock {
public:
    double Now() override;
    void Sleep(double seconds) override;
    void WaitForEvent(double maxSeconds) override;
};

} // namespace engine
