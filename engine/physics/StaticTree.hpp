#pragma once
// Bounding volume tree built in one go over boxes that stay put: the broadphase of whatever has stopped
// moving. Nodes lie in one array in the order a walk meets them, each holding both of its children's
// boxes, so a step of a walk reads one node and tests two boxes side by side. The items get slots in the
// same order, so that an owner keeping what it tests per slot reads neighbours from neighbouring memory.
// Nothing is added or removed once built; the owner skips items that have left and builds it anew.
#include "engine/physics/Aabb.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

class StaticTree {
public:
    struct Item {
        Aabb box;
        std::int32_t id = 0; // the owner's, 0 or more
    };

    // Replaces the tree with one over `items`; their order does not change the tree's shape or the slots.
    void Build(std::vector<Item> items);
    int ItemCount() const { return static_cast<int>(ids_.size()); }
    // The item in a slot, 0 to ItemCount() - 1.
    std::int32_t Id(std::int32_t slot) const { return ids_[static_cast<std::size_t>(slot)]; }

    // Calls visit(slot) for every item whose box overlaps `aabb`; visit returns false to stop.
    template <class Visit> void Query(const Aabb& aabb, Visit&& visit) const;

    // As AabbTree::Raycast: items whose box the ray meets within maxDistance, nearer subtrees first;
    // visit(slot, cutoff) returns the cut-off for the rest of the walk, or a negative value to stop.
    template <class Visit>
    void Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, Visit&& visit) const;

private:
    // Past kSurfaceDepth ranges are halved, so no tree of 2^31 items is deeper than this.
    static constexpr int kSurfaceDepth = 32;
    static constexpr int kMaxDepth = kSurfaceDepth + 32;

    // A child is a node index (0 or more) or an item, ~slot. Boxes are per axis, the two children side by
    // side. A cache line each.
    struct alignas(64) Node {
        std::array<float, 2> minX, minY, minZ, maxX, maxY, maxZ;
        std::array<std::int32_t, 2> child;
    };

    std::int32_t BuildRange(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth);
    static void SetChild(Node& node, int slot, const Aabb& box, std::int32_t child);

    // Entry distances of the ray into both children's boxes, as AabbTree::RayMeets does for one.
    static void RayMeets(const Node& n, const glm::vec3& origin, const glm::vec3& inverse, float maxDistance,
                         std::array<bool, 2>& outMeets, std::array<float, 2>& outEntry) {
        for (int k = 0; k < 2; ++k) {
            const float x1 = (n.minX[k] - origin.x) * inverse.x, x2 = (n.maxX[k] - origin.x) * inverse.x;
            const float y1 = (n.minY[k] - origin.y) * inverse.y, y2 = (n.maxY[k] - origin.y) * inverse.y;
            const float z1 = (n.minZ[k] - origin.z) * inverse.z, z2 = (n.maxZ[k] - origin.z) * inverse.z;
            const float entry =
                std::max(std::max(0.0f, std::min(x1, x2)), std::max(std::min(y1, y2), std::min(z1, z2)));
            const float exit = std::min(std::min(maxDistance, std::max(x1, x2)),
                                        std::min(std::max(y1, y2), std::max(z1, z2)));
            outEntry[k] = entry;
            outMeets[k] = entry <= exit;
        }
    }

    std::vector<Node> nodes_; // the root first
    Aabb rootBox_;
    std::int32_t root_ = 0;         // a node, or ~slot when there is a single item
    std::vector<std::int32_t> ids_; // by slot
};

template <class Visit> void StaticTree::Query(const Aabb& aabb, Visit&& visit) const {
    if (ids_.empty() || !rootBox_.Overlaps(aabb)) return;
    if (root_ < 0) {
        visit(~root_);
        return;
    }
    std::array<std::int32_t, kMaxDepth + 2> stack;
    int size = 0;
    stack[size++] = root_;
    while (size > 0) {
        const Node& n = nodes_[stack[--size]];
        for (int k = 0; k < 2; ++k) {
            if (n.minX[k] > aabb.max.x || aabb.min.x > n.maxX[k] || n.minY[k] > aabb.max.y ||
                aabb.min.y > n.maxY[k] || n.minZ[k] > aabb.max.z || aabb.min.z > n.maxZ[k])
                continue;
            if (n.child[k] < 0) {
                if (!visit(~n.child[k])) return;
            } else {
                stack[size++] = n.child[k];
            }
        }
    }
}

template <class Visit>
void StaticTree::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                         Visit&& visit) const {
    if (ids_.empty() || !(maxDistance >= 0.0f)) return;
    glm::vec3 inverse;
    for (int i = 0; i < 3; ++i) {
        const float d = direction[i];
        inverse[i] = 1.0f / (std::abs(d) < 1e-20f ? (d < 0.0f ? -1e-20f : 1e-20f) : d);
    }
    float cutoff = maxDistance;
    {
        float entry = 0.0f, exit = cutoff;
        for (int i = 0; i < 3; ++i) {
            const float t1 = (rootBox_.min[i] - origin[i]) * inverse[i];
            const float t2 = (rootBox_.max[i] - origin[i]) * inverse[i];
            entry = std::max(entry, std::min(t1, t2));
            exit = std::min(exit, std::max(t1, t2));
        }
        if (entry > exit) return;
    }
    if (root_ < 0) {
        visit(~root_, cutoff);
        return;
    }
    struct Entry {
        std::int32_t child;
        float distance;
    };
    std::array<Entry, kMaxDepth + 2> stack;
    int size = 0;
    stack[size++] = {root_, 0.0f};
    while (size > 0) {
        const Entry top = stack[--size];
        // The cut-off may have shrunk since this entry was pushed.
        if (top.distance > cutoff) continue;
        if (top.child < 0) {
            const float next = visit(~top.child, cutoff);
            if (next < 0.0f) return;
            cutoff = std::min(cutoff, next);
            continue;
        }
        const Node& n = nodes_[top.child];
        std::array<bool, 2> meets;
        std::array<float, 2> entry;
        RayMeets(n, origin, inverse, cutoff, meets, entry);
        // The farther child goes on the stack first, so the nearer is walked first and tightens the cut-off.
        const int nearer = entry[1] < entry[0] ? 1 : 0;
        if (meets[1 - nearer]) stack[size++] = {n.child[1 - nearer], entry[1 - nearer]};
        if (meets[nearer]) stack[size++] = {n.child[nearer], entry[nearer]};
    }
}

} // namespace engine
