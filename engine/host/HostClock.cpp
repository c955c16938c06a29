#include "engine/host/HostClock.hpp"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace engine {

double HostClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void HostClock::Sleep(double seconds) {
    // The thread's own sleep: SDL_Delay rounds to whole milliseconds.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void HostClock::WaitForEvent(double maxSeconds) {
    // A null event: SDL waits on the display connection and leaves what came in the queue.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(maxSeconds * 1000)));
}

} // namespace engine
