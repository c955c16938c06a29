#pragma once
// Frame time and game time, as the current frame sees them.
#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 1.0f / 60.0f; // seconds this frame
    double time = 0;                // game time at the start of this frame
    uint64_t frameCount = 0;        // frames begun so far; the first frame is 1
    double realTime = 0;            // wall seconds since start (window only; 0 headless)
};

} // namespace engine
