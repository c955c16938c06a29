#pragma once
// Exact tests on world shapes: overlap, ray cast, closest point, bounds.
#include "engine/physics/Aabb.hpp"
#include "engine/physics/WorldShape.hpp"

#include <glm/vec3.hpp>
#include <optional>

namespace engine {

struct RayHit {
    float distance = 0.0f; // along the ray's unit direction
    glm::vec3 point{0.0f};
};

// True when the shapes share a point; touching counts.
bool Overlap(const WorldShape& a, const WorldShape& b);

// First point of the shape on the ray within maxDistance, or nothing. `direction` must be unit length.
// A ray that starts inside the shape hits at distance 0, at its origin.
std::optional<RayHit> Raycast(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction,
                              float maxDistance);

// Whether a ray from `origin` along unit `direction` goes straight into the shape's inside from a point on
// its surface (within float rounding). False for an origin off the surface, inside or out, and for a ray
// that leaves the surface or runs along it.
bool EntersFromSurface(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction);

// The point of the shape nearest to `point`: `point` itself when it is inside.
glm::vec3 ClosestPoint(const WorldShape& shape, const glm::vec3& point);

// The smallest axis-aligned box holding the shape.
Aabb ComputeAabb(const WorldShape& shape);

} // namespace engine
