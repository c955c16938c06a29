#pragma once
// Dynamic bounding volume tree over fattened boxes: the broadphase. Leaves are proxies with a user
// integer; a proxy that moves gets a new fat box only when it leaves its old one, and is then refitted
// where it is while it stays by its neighbour in the tree (parts of a chain moving together), re-inserted
// otherwise. Every node knows the layers of what it holds and of its solids, so a ray that sees neither
// skips the whole subtree.
#include "engine/physics/Aabb.hpp"
#include "engine/physics/QueryFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

class AabbTree {
public:
    using ProxyId = std::int32_t;
    static constexpr ProxyId NullProxy = -1;

    // What MoveProxy did.
    enum class Move {
        Kept,       // the proxy is still inside its fat box
        Refitted,   // a new fat box, in the same place in the tree
        Reinserted, // a new fat box, inserted anew
    };

    // `margin` is how far a fat box reaches past its proxy's box on every side.
    explicit AabbTree(float margin = 0.1f);

    // Adds a proxy for `aabb`; the id stays valid until DestroyProxy and may then be reused.
    ProxyId CreateProxy(const Aabb& aabb, std::uint64_t userData, SeenLayers seen = {});
    void DestroyProxy(ProxyId id);
    // Gives the proxy its new box; `displacement` (its motion this step) stretches a new fat box ahead
    // of it, further for some proxies than for others, so that many moving together do not all leave
    // their boxes in the same step.
    Move MoveProxy(ProxyId id, const Aabb& aabb, const glm::vec3& displacement);
    void SetSeen(ProxyId id, SeenLayers seen);

    // Renumbers the nodes in the order a walk from the root meets them, packed at the front of the array,
    // when more than half of it lies free: a tree that has lost most of its proxies is walked out of a
    // few cache lines again. The boxes and the shape stay; proxy ids change. Returns whether it did so,
    // with outNewIds[old id] the new id of every proxy.
    bool Compact(std::vector<ProxyId>& outNewIds);

    std::uint64_t UserData(ProxyId id) const { return nodes_[id].userData; }
    const Aabb& FatAabb(ProxyId id) const { return nodes_[id].box; }
    int ProxyCount() const { return proxyCount_; }
    // 0 when empty, 1 with a single leaf.
    int Height() const { return root_ == NullProxy ? 0 : nodes_[root_].height + 1; }

    // Calls visit(id) for every proxy whose fat box overlaps `aabb`; visit returns false to stop.
    template <class Visit> void Query(const Aabb& aabb, Visit&& visit) const;

    // Walks the proxies the filter sees whose fat box the ray meets within maxDistance, nearer subtrees
    // first, calling visit(id, cutoff); subtrees holding nothing the filter sees are not entered. visit
    // returns the cut-off for the rest of the walk: the distance of a hit to skip everything beyond it,
    // `cutoff` to go on, or a negative value to stop. `direction` need not be unit; distances are in
    // multiples of it.
    template <class Visit>
    void Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 const QueryFilter& filter, Visit&& visit) const;
    template <class Visit>
    void Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 Visit&& visit) const {
        Raycast(origin, direction, maxDistance, QueryFilter{}, visit);
    }

    // Whether every node's box holds its children's and its layers are theirs; for tests.
    bool IsConsistent() const;

private:
    struct Node {
        Aabb box;
        std::uint64_t userData = 0;
        std::int32_t parent = NullProxy; // next free node while on the free list
        std::int32_t child1 = NullProxy;
        std::int32_t child2 = NullProxy;
        std::int32_t height = 0; // 0 for a leaf, -1 when free
        SeenLayers seen;         // of a leaf its own; of a node the union of its children's
        std::uint32_t boxes = 0; // fat boxes a leaf has had: picks how far the next reaches ahead
        bool IsLeaf() const { return child1 == NullProxy; }
    };

    // Walk stack that lives on the call stack unless the tree is unusually deep.
    template <class T> class WalkStack {
    public:
        void Push(const T& v) {
            if (size_ < kInline) {
                inline_[size_++] = v;
            } else {
                spill_.push_back(v);
                ++size_;
            }
        }
        T Pop() {
            --size_;
            if (size_ < kInline) return inline_[size_];
            T v = spill_.back();
            spill_.pop_back();
            return v;
        }
        bool Empty() const { return size_ == 0; }

    private:
        static constexpr int kInline = 64;
        std::array<T, kInline> inline_;
        std::vector<T> spill_;
        int size_ = 0;
    };

    std::int32_t AllocateNode();
    void FreeNode(std::int32_t id);
    void InsertLeaf(std::int32_t leaf);
    void RemoveLeaf(std::int32_t leaf);
    void Refit(std::int32_t from);
    // Boxes and layers of `from` and its ancestors from their children, with no rotations, up to where
    // nothing changes.
    void RefitInPlace(std::int32_t from);
    void Fit(Node& node) const;
    std::int32_t Balance(std::int32_t id);
    Aabb FatBox(const Aabb& aabb, const glm::vec3& displacement, float lookAhead) const;
    // Whether a leaf with this new fat box still belongs beside its sibling.
    bool StaysBySibling(std::int32_t leaf, const Aabb& fat) const;

    struct Candidate {
        std::int32_t node;
        float inherited; // growth of the candidate's ancestors
    };

    std::vector<Node> nodes_;
    std::vector<Candidate> search_; // kept to spare an allocation per insert
    std::int32_t root_ = NullProxy;
    std::int32_t freeList_ = NullProxy;
    int proxyCount_ = 0;
    float margin_;
};

template <class Visit> void AabbTree::Query(const Aabb& aabb, Visit&& visit) const {
    if (root_ == NullProxy) return;
    WalkStack<std::int32_t> stack;
    stack.Push(root_);
    while (!stack.Empty()) {
        const Node& node = nodes_[stack.Pop()];
        if (!node.box.Overlaps(aabb)) continue;
        if (node.IsLeaf()) {
            if (!visit(static_cast<ProxyId>(&node - nodes_.data()))) return;
        } else {
            stack.Push(node.child1);
            stack.Push(node.child2);
        }
    }
}

template <class Visit>
void AabbTree::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                       const QueryFilter& filter, Visit&& visit) const {
    if (root_ == NullProxy || !(maxDistance >= 0.0f)) return;
    const glm::vec3 inverse = InverseDirection(direction);
    struct Entry {
        std::int32_t node;
        float distance;
    };
    float cutoff = maxDistance;
    float entry = 0.0f;
    const auto meets = [&](std::int32_t id, float& outEntry) {
        const Node& n = nodes_[id];
        return filter.AcceptsAnyOf(n.seen) && RayMeetsBox(n.box, origin, inverse, cutoff, outEntry);
    };
    if (!meets(root_, entry)) return;
    WalkStack<Entry> stack;
    stack.Push({root_, entry});
    while (!stack.Empty()) {
        const Entry top = stack.Pop();
        // The cut-off may have shrunk since this entry was pushed.
        if (top.distance > cutoff) continue;
        const Node& node = nodes_[top.node];
        if (node.IsLeaf()) {
            const float next = visit(static_cast<ProxyId>(top.node), cutoff);
            if (next < 0.0f) return;
            cutoff = std::min(cutoff, next);
            continue;
        }
        float entry1 = 0.0f, entry2 = 0.0f;
        const bool meets1 = meets(node.child1, entry1);
        const bool meets2 = meets(node.child2, entry2);
        // Push the farther child first so the nearer one is walked first and tightens the cut-off.
        if (meets1 && meets2) {
            if (entry1 <= entry2) {
                stack.Push({node.child2, entry2});
                stack.Push({node.child1, entry1});
            } else {
                stack.Push({node.child1, entry1});
                stack.Push({node.child2, entry2});
            }
        } else if (meets1) {
            stack.Push({node.child1, entry1});
        } else if (meets2) {
            stack.Push({node.child2, entry2});
        }
    }
}

} // namespace engine
