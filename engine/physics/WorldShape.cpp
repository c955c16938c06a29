/*
 * Places a collider's local shape in the world by folding its owner's scale into the sizes, so the
 * exact tests see only positions, unit axes and lengths.
 */
#include "engine/physics/WorldShape.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace engine {

WorldShape PoseShape(const LocalShape& shape, const Pose& pose) {
    // Normalised because mat3_cast gives orthonormal axes only for a unit quaternion; a zero one
    // becomes the identity.
    const float qLength = glm::length(pose.rotation);
    const glm::quat rotation = qLength > 0.0f ? pose.rotation / qLength : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 scale = glm::abs(pose.scale);
    // The centre takes the signed scale: a mirrored owner mirrors where its collider sits.
    const glm::vec3 center = pose.position + rotation * (pose.scale * shape.center);
    const glm::mat3 axes = glm::mat3_cast(rotation);

    switch (shape.type) {
    case ShapeType::Box:
        return OrientedBox{center, {axes[0], axes[1], axes[2]}, 0.5f * scale * glm::abs(shape.size)};
    case ShapeType::Sphere:
        return Sphere{center, std::abs(shape.radius) * std::max({scale.x, scale.y, scale.z})};
    case ShapeType::Capsule:
        break;
    }
    const int axis = std::clamp(shape.axis, 0, 2);
    const float radius = std::abs(shape.radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // Radius 0.5 and height 2 along y at scale (3, 1, 1) give radius 1.5 and height 3: both ends
    // meet, leaving a sphere.
    const float height = std::max(std::abs(shape.height) * scale[axis], 2.0f * radius);
    const glm::vec3 half = axes[axis] * (0.5f * height - radius);
    return Capsule{center - half, center + half, radius};
}

} // namespace engine
