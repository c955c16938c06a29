#pragma once
// Bounding volume tree built in one go over boxes that stay put: the broadphase of whatever has stopped
// moving. Each node has up to four children and fills one cache line: its own box, and its children's
// boxes in eight bits per side, rounded outwards, within it. A walk so goes half as deep as in a binary
// tree and reads one line per step. Nodes lie in one array in the order a walk meets them, and the items
// get slots in the same order, so that an owner keeping what it tests per slot reads neighbours from
// neighbouring memory. Nothing is added or removed once built; the owner skips items that have left and
// builds it anew.
#include "engine/physics/Aabb.hpp"

#include <algorithm>
#include <array>
#include <climits>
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

    // Calls visit(slot) for every item whose box overlaps `aabb` (a box a hair larger, rounded outwards);
    // visit returns false to stop.
    template <class Visit> void Query(const Aabb& aabb, Visit&& visit) const;

    // As AabbTree::Raycast: items whose box the ray meets within maxDistance, nearer subtrees first;
    // visit(slot, cutoff) returns the cut-off for the rest of the walk, or a negative value to stop.
    template <class Visit>
    void Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, Visit&& visit) const;

private:
    static constexpr int kWidth = 4;
    // Past kSurfaceDepth binary splits ranges are halved, so no tree of 2^31 items is deeper than this.
    static constexpr int kSurfaceDepth = 32;
    static constexpr int kMaxDepth = kSurfaceDepth + 32;
    // No child: a slot of a node with fewer than four.
    static constexpr std::int32_t kNone = INT32_MIN;

    // A child is a node index (0 or more), a slot (~slot) or kNone. A child's box on an axis runs from
    // min + low * step to min + high * step.
    struct alignas(64) Node {
        glm::vec3 min;
        glm::vec3 step;
        std::array<std::uint8_t, kWidth> lowX, lowY, lowZ, highX, highY, highZ;
        std::array<std::int32_t, kWidth> child;
    };
    struct ChildBoxes {
        std::array<float, kWidth> minX, minY, minZ, maxX, maxY, maxZ;
    };

    static ChildBoxes Unpack(const Node& n) {
        ChildBoxes b;
        for (int k = 0; k < kWidth; ++k) {
            b.minX[k] = n.min.x + float(n.lowX[k]) * n.step.x;
            b.minY[k] = n.min.y + float(n.lowY[k]) * n.step.y;
            b.minZ[k] = n.min.z + float(n.lowZ[k]) * n.step.z;
            b.maxX[k] = n.min.x + float(n.highX[k]) * n.step.x;
            b.maxY[k] = n.min.y + float(n.highY[k]) * n.step.y;
            b.maxZ[k] = n.min.z + float(n.highZ[k]) * n.step.z;
        }
        return b;
    }

    // Bit k set when child k's box overlaps `aabb`.
    static unsigned OverlapsChildren(const Node& n, const Aabb& aabb);
    // Bit k set when the ray meets child k within [0, maxDistance]; its entry distance in outEntry[k].
    static unsigned RayMeetsChildren(const Node& n, const glm::vec3& origin, const glm::vec3& inverse,
                                     float maxDistance, std::array<float, kWidth>& outEntry);

    std::size_t Split(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth) const;
    std::int32_t BuildNode(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth);
    static void Pack(Node& node, const Aabb& box, const std::array<Aabb, kWidth>& boxes, int count);

    std::vector<Node> nodes_; // the root first
    Aabb rootBox_;
    std::int32_t root_ = 0;         // a node, or ~0 when there is a single item
    std::vector<std::int32_t> ids_; // by slot
};

template <class Visit> void StaticTree::Query(const Aabb& aabb, Visit&& visit) const {
    if (ids_.empty() || !rootBox_.Overlaps(aabb)) return;
    if (root_ < 0) {
        visit(~root_);
        return;
    }
    std::array<std::int32_t, kMaxDepth*(kWidth - 1) + 2> stack;
    int size = 0;
    stack[size++] = root_;
    while (size > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--size])];
        const unsigned overlaps = OverlapsChildren(n, aabb);
        for (int k = 0; k < kWidth; ++k) {
            if (!(overlaps & (1u << k))) continue;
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
    const glm::vec3 inverse = InverseDirection(direction);
    float cutoff = maxDistance, rootEntry = 0.0f;
    if (!RayMeetsBox(rootBox_, origin, inverse, cutoff, rootEntry)) return;
    if (root_ < 0) {
        visit(~root_, cutoff);
        return;
    }
    struct Entry {
        std::int32_t child;
        float distance;
    };
    std::array<Entry, kMaxDepth*(kWidth - 1) + 2> stack;
    int size = 0;
    stack[size++] = {root_, rootEntry};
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
        const Node& n = nodes_[static_cast<std::size_t>(top.child)];
        std::array<float, kWidth> entry;
        const unsigned meets = RayMeetsChildren(n, origin, inverse, cutoff, entry);
        // The children met go on the stack farthest first, so the nearest is walked first and tightens the
        // cut-off.
        std::array<Entry, kWidth> met;
        int count = 0;
        for (int k = 0; k < kWidth; ++k) {
            if (!(meets & (1u << k))) continue;
            int at = count++;
            for (; at > 0 && met[at - 1].distance < entry[k]; --at) met[at] = met[at - 1];
            met[at] = {n.child[k], entry[k]};
        }
        for (int k = 0; k < count; ++k) stack[size++] = met[k];
    }
}

} // namespace engine
