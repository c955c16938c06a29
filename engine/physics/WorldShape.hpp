#pragma once
// Shapes placed in the world, the input of the exact tests in ShapeQueries.hpp.
#include "engine/physics/LocalShape.hpp"
#include "engine/physics/Pose.hpp"

#include <array>
#include <glm/vec3.hpp>
#include <variant>

namespace engine {

struct OrientedBox {
    glm::vec3 center{0.0f};
    // Orthonormal and right-handed.
    std::array<glm::vec3, 3> axes{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    glm::vec3 halfExtents{0.5f};
    bool operator==(const OrientedBox&) const = default;
};

struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    bool operator==(const Sphere&) const = default;
};

// The points within radius of the segment a-b.
struct Capsule {
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    float radius = 0.5f;
    bool operator==(const Capsule&) const = default;
};

using WorldShape = std::variant<OrientedBox, Sphere, Capsule>;

// A box scales exactly on each of its axes; a sphere's radius by the largest scale component; a
// capsule's radius by the larger component across its axis and its height by the one along it, the
// height never less than the diameter.
WorldShape PoseShape(const LocalShape& shape, const Pose& pose);

} // namespace engine
