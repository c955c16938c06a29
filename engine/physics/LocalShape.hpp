#pragma once
// Collider geometry as authored, in its owner's local space; PoseShape places it in the world.
#include <cstdint>
#include <glm/vec3.hpp>

namespace engine {

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule };

struct LocalShape {
    ShapeType type = ShapeType::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f}; // box: full extents
    float radius = 0.5f;  // sphere and capsule
    float height = 2.0f;  // capsule: tip to tip
    int axis = 1;         // capsule: 0 = X, 1 = Y, 2 = Z
};

} // namespace engine
