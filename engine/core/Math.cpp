#include "engine/core/Math.hpp"

#include <cmath>
#include <cstring>

namespace engine {

Quat QuatFromEulerDegrees(Vec3 d) {
    Vec3 r = glm::radians(d);
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerDegreesFromQuat(Quat q) {
    // Inverse of qy * qx * qz: read the rotation matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes columns first: this is the y component of the rotated forward axis, which equals
    // -sin(x).
    float sx = -m[2][1];
    sx = Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near a pitch of ±90 degrees, yaw and roll turn about the same axis, so the whole turn
        // goes into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

Quat NLerp(Quat from, Quat to, float t) {
    t = Clamp01(t);
    // A unit rotation blended with itself is what the blend below gives back, bit for bit (but for a
    // negative zero, which comes out positive there): a chain of parts turned alike pays no root.
    const auto bare = [](float v) { return v != 0.0f || !std::signbit(v); };
    if (std::memcmp(&from, &to, sizeof from) == 0 && t == t && glm::dot(from, from) == 1.0f && bare(from.w) &&
        bare(from.x) && bare(from.y) && bare(from.z))
        return from;
    if (glm::dot(from, to) < 0) to = -to;
    Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
           from.z + (to.z - from.z) * t);
    float len = glm::length(q);
    return len > 0 ? q / len : IdentityQuat();
}

Quat LookRotation(Vec3 direction, Vec3 up) {
    float len = glm::length(direction);
    if (len < 1e-6f) return IdentityQuat();
    Vec3 f = direction / len;
    // An up parallel to f would make the cross product zero. Looking straight up uses +z instead.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f)
        up = std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    Vec3 r = glm::normalize(glm::cross(up, f));
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

} // namespace engine
