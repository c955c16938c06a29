#pragma once
// The nearest hit of a ray cast, from the collision world or from the engine's physics.
#include <cstdint>
#include <glm/vec3.hpp>

namespace engine {

class Collider;

struct RaycastHit {
    glm::vec3 point{0.0f};
    float distance = 0.0f;        // along the ray's unit direction
    std::int32_t proxy = -1;      // the collision world's proxy that was hit
    std::uint64_t userData = 0;   // that proxy's
    Collider* collider = nullptr; // the collider hit, from the engine's physics; null from a bare world
};

} // namespace engine
