#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

using namespace engine;

namespace {

// The blend written out, as NLerp computes it for rotations that differ.
Quat Blended(Quat from, Quat to, float t) {
    t = Clamp01(t);
    if (glm::dot(from, to) < 0) to = -to;
    Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
           from.z + (to.z - from.z) * t);
    float len = glm::length(q);
    return len > 0 ? q / len : IdentityQuat();
}

std::vector<uint32_t> Bits(Quat q) {
    return {std::bit_cast<uint32_t>(q.w), std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
            std::bit_cast<uint32_t>(q.z)};
}

} // namespace

// A rotation blended with an equal one comes out as the blend gives it, bit for bit: unit ones, ones
// with negative zeros, ones not of unit length, and a blend share that is not a number.
TEST(NLerp, ARotationBlendedWithAnEqualOneIsWhatTheBlendGives) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quat turned = QuatFromEulerDegrees(Vec3(0, 90, 0));
    const Quat cases[][2] = {
        {IdentityQuat(), IdentityQuat()},
        {Quat(1, -0.0f, 0, -0.0f), Quat(1, -0.0f, 0, -0.0f)},
        {Quat(1, 0, 0, 0), Quat(1, -0.0f, -0.0f, 0)},
        {Quat(-1, 0, 0, 0), Quat(-1, 0, 0, 0)},
        {turned, turned},
        {Quat(2, 0, 0, 0), Quat(2, 0, 0, 0)},
        {Quat(0.5f, 0.5f, 0.5f, 0.5f), Quat(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const auto& [from, to] : cases)
        for (const float t : {0.0f, 0.3f, 1.0f, 2.0f, nan}) {
            SCOPED_TRACE(std::to_string(from.w) + "," + std::to_string(from.x) + "," +
                         std::to_string(from.y) + "," + std::to_string(from.z) + " t " + std::to_string(t));
            EXPECT_EQ(Bits(NLerp(from, to, t)), Bits(Blended(from, to, t)));
        }
}
