#pragma once
// Where a local shape sits in the world: world position, rotation and scale of its owner.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Non-uniform and negative components allowed; shapes take the magnitudes.
    glm::vec3 scale{1.0f};
};

} // namespace engine
