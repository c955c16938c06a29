#include "engine/host/FramePacer.hpp"

namespace engine {

FramePacer::FramePacer(Clock& clock, double refreshRate)
    : clock_(clock), period_(1.0 / (refreshRate > 0 ? refreshRate : kDefaultRate)) {}

void FramePacer::FrameShown() {
    double now = clock_.Now();
    // Measured from the last frame shown, not from a fixed schedule: under a working vsync a display a
    // hair faster than its stated rate never builds up a debt that would skip a refresh.
    if (shownBefore_ && now - lastShown_ < period_) {
        clock_.Sleep(period_ - (now - lastShown_));
        now = clock_.Now();
    }
    shownBefore_ = true;
    lastShown_ = now;
}

void FramePacer::Idle() {
    clock_.WaitForEvent(kIdleWait);
}

} // namespace engine
