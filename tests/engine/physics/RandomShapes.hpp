#pragma once
// Random shapes and poses for the physics tests, from a seeded generator so failures repeat.
#include "engine/physics/LocalShape.hpp"
#include "engine/physics/Pose.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <random>

namespace engine::test {

inline float Uniform(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Uniform over all rotations.
inline glm::quat RandomRotation(std::mt19937& rng) {
    const float u1 = Uniform(rng, 0, 1), u2 = Uniform(rng, 0, 6.2831853f), u3 = Uniform(rng, 0, 6.2831853f);
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return glm::quat(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3));
}

inline LocalShape RandomLocalShape(std::mt19937& rng, ShapeType type) {
    LocalShape s;
    s.type = type;
    s.center = {Uniform(rng, -0.3f, 0.3f), Uniform(rng, -0.3f, 0.3f), Uniform(rng, -0.3f, 0.3f)};
    s.size = {Uniform(rng, 0.2f, 1.6f), Uniform(rng, 0.2f, 1.6f), Uniform(rng, 0.2f, 1.6f)};
    s.radius = Uniform(rng, 0.1f, 0.6f);
    // Sometimes shorter than the diameter, which the pose must lengthen.
    s.height = Uniform(rng, 0.0f, 2.5f);
    s.axis = std::uniform_int_distribution<int>(0, 2)(rng);
    return s;
}

// Scale components of 0.4 to 1.8, a fifth of them mirrored.
inline Pose RandomPose(std::mt19937& rng, float spread) {
    Pose p;
    p.position = {Uniform(rng, -spread, spread), Uniform(rng, -spread, spread),
                  Uniform(rng, -spread, spread)};
    p.rotation = RandomRotation(rng);
    for (int i = 0; i < 3; ++i)
        p.scale[i] = Uniform(rng, 0.4f, 1.8f) * (Uniform(rng, 0, 1) < 0.2f ? -1.0f : 1.0f);
    return p;
}

inline ShapeType RandomType(std::mt19937& rng) {
    return static_cast<ShapeType>(std::uniform_int_distribution<int>(0, 2)(rng));
}

} // namespace engine::test
