#pragma once
// The engine's vector types and the few helpers every part needs. The world is
// laid out as the game thinks of it: +x right, +y up, +z forward.
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline Quat IdentityQuat() {
    return Quat(1, 0, 0, 0);
}

// Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw).
Quat QuatFromEulerDegrees(Vec3 degrees);
Vec3 EulerDegreesFromQuat(Quat q);

// Normalised linear blend of two rotations; t is limited to [0, 1].
Quat NLerp(Quat from, Quat to, float t);

// Rotation whose forward (+z) looks along direction, with up as the hint.
Quat LookRotation(Vec3 direction, Vec3 up = Vec3(0, 1, 0));

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

// 32-bit sums and products held at the limits instead of overflowing (a balance never wraps).
inline int SaturateToInt(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}
inline int SaturatingAdd(int a, int b) {
    return SaturateToInt(static_cast<int64_t>(a) + b);
}
inline int SaturatingMultiply(int a, int b) {
    return SaturateToInt(static_cast<int64_t>(a) * b);
}

} // namespace engine
