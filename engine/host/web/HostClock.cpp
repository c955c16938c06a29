// The browser's HostClock: the page's own clock. A page never sleeps or waits:
// the browser calls each frame at the display's rate and stops calling while the
// page is hidden, so the pacer's waits are nothing here.
#include "engine/host/HostClock.hpp"

#include <emscripten/emscripten.h>

namespace engine {

double HostClock::Now() {
    return emscripten_get_now() / 1000.0;
}

void HostClock::Sleep(double) {}

void HostClock::WaitForEvent(double) {}

} // namespace engine
