/*
 * Sums frame times as double seconds and converts to clock units only in Now, so truncation does
 * not build up.
 */
#include "sdk/desktop/DesktopClock.hpp"

namespace sdk {

Clock::TimePoint DesktopClock::Now() const {
    return TimePoint(kStart) + std::chrono::duration_cast<TimePoint::duration>(
                                   std::chrono::duration<double>(elapsedSeconds_.load()));
}

void DesktopClock::Tick(float dt) {
    elapsedSeconds_.store(elapsedSeconds_.load() + dt);
}

} // namespace sdk
