#pragma once
// Seedable uniform random numbers, the same sequence for a seed on every platform and standard library
// (PCG32, XSH-RR output; no std distributions, whose results differ between libraries).
#include <cstdint>

namespace engine {

class Random {
public:
    Random() { Seed(0); }
    explicit Random(std::uint64_t seed) { Seed(seed); }

    // Restarts the sequence; the same seed always gives the same draws.
    void Seed(std::uint64_t seed);

    // The next raw 32 bits; every other draw is built on these.
    std::uint32_t NextUInt32();

    // Uniform in [0, 1], both ends included (2^24 evenly spaced values).
    float Value();
    // Uniform between min and max, both ends included; either order of the two bounds.
    float Range(float min, float max);
    // Uniform in [min, max), without modulo bias; min when max <= min (and then draws nothing).
    int Range(int min, int max);

private:
    std::uint64_t state_ = 0;
};

} // namespace engine
