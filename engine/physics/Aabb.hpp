#pragma once
// Axis-aligned box in world space: the bounding volume of the broadphase.
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    static Aabb Union(const Aabb& a, const Aabb& b) {
        return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
    }

    // Touching boxes overlap.
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    bool Contains(const Aabb& o) const {
        return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x &&
               o.max.y <= max.y && o.max.z <= max.z;
    }
    Aabb Expanded(float margin) const { return {min - glm::vec3(margin), max + glm::vec3(margin)}; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    // The insertion cost of the tree: a box's chance of being hit grows with its surface.
    float SurfaceArea() const {
        const glm::vec3 d = max - min;
        return 2.0f * (d.x * d.y + d.y * d.z + d.z * d.x);
    }
    bool operator==(const Aabb&) const = default;
};

// 1 / direction for the slab tests, a zero component made a tiny one, so that they need no parallel case
// and never form 0 * inf.
inline glm::vec3 InverseDirection(const glm::vec3& direction) {
    glm::vec3 inverse;
    for (int i = 0; i < 3; ++i) {
        const float d = direction[i];
        inverse[i] = 1.0f / (std::abs(d) < 1e-20f ? (d < 0.0f ? -1e-20f : 1e-20f) : d);
    }
    return inverse;
}

// Entry distance of the ray into `box` when it meets it within [0, maxDistance]. Written out per axis
// with two-operand min and max: this is the inner loop of every ray cast.
inline bool RayMeetsBox(const Aabb& box, const glm::vec3& origin, const glm::vec3& inverseDirection,
                        float maxDistance, float& outEntry) {
    float entry = 0.0f, exit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const float t1 = (box.min[i] - origin[i]) * inverseDirection[i];
        const float t2 = (box.max[i] - origin[i]) * inverseDirection[i];
        entry = std::max(entry, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
    }
    outEntry = entry;
    return entry <= exit;
}

} // namespace engine
