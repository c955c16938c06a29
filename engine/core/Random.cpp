#include "engine/core/Random.hpp"

#include <algorithm>

namespace engine {

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// One fixed stream (sequence number 54), so a seed alone picks the sequence.
constexpr std::uint64_t kIncrement = (54ULL << 1u) | 1u;
} // namespace

void Random::Seed(std::uint64_t seed) {
    // The reference seeding: step once from zero, add the seed, step again.
    state_ = 0;
    NextUInt32();
    state_ += seed;
    NextUInt32();
}

std::uint32_t Random::NextUInt32() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 (not 2^24) makes 1 itself reachable.
    return static_cast<float>(NextUInt32() >> 8u) / 16777215.0f;
}

float Random::Range(float min, float max) {
    const double t = Value();
    // Blend in double: exact at both ends and no overflow of max - min for far-apart bounds.
    const double blended = (1.0 - t) * min + t * max;
    const double low = std::min(min, max), high = std::max(min, max);
    return static_cast<float>(std::clamp(blended, low, high));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Reject the low draws that would make some residues more likely than others.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t draw = NextUInt32();
    while (draw < threshold) draw = NextUInt32();
    return static_cast<int>(static_cast<std::int64_t>(min) + draw % span);
}

} // namespace engine
