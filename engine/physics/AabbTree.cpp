// Insertion picks the sibling that least increases the total surface of the tree (the surface of a
// box is what a random ray or box query pays to enter it), by a best-first search over the tree, then
// walks back up refitting boxes and rotating any node whose subtrees differ in height by more than one,
// so the height stays logarithmic whatever order proxies arrive and move in.
#include "engine/physics/AabbTree.hpp"

#include <cassert>
#include <utility>

namespace engine {

AabbTree::AabbTree(float margin) : margin_(margin) {}

std::int32_t AabbTree::AllocateNode() {
    if (freeList_ == NullProxy) {
        nodes_.emplace_back();
        return static_cast<std::int32_t>(nodes_.size() - 1);
    }
    const std::int32_t id = freeList_;
    freeList_ = nodes_[id].parent;
    nodes_[id] = Node{};
    return id;
}

void AabbTree::FreeNode(std::int32_t id) {
    nodes_[id].parent = freeList_;
    nodes_[id].height = -1;
    freeList_ = id;
}

Aabb AabbTree::FatBox(const Aabb& aabb, const glm::vec3& displacement) const {
    // Stretch ahead of the motion, so a proxy moving steadily re-inserts every few steps, not every step.
    constexpr float kLookAhead = 4.0f;
    Aabb fat = aabb.Expanded(margin_);
    const glm::vec3 ahead = displacement * kLookAhead;
    fat.min += glm::min(ahead, glm::vec3(0.0f));
    fat.max += glm::max(ahead, glm::vec3(0.0f));
    return fat;
}

AabbTree::ProxyId AabbTree::CreateProxy(const Aabb& aabb, std::uint64_t userData) {
    const std::int32_t id = AllocateNode();
    nodes_[id].box = FatBox(aabb, glm::vec3(0.0f));
    nodes_[id].userData = userData;
    InsertLeaf(id);
    ++proxyCount_;
    return id;
}

void AabbTree::DestroyProxy(ProxyId id) {
    assert(id >= 0 && id < static_cast<ProxyId>(nodes_.size()) && nodes_[id].IsLeaf() &&
           nodes_[id].height == 0);
    RemoveLeaf(id);
    FreeNode(id);
    --proxyCount_;
}

bool AabbTree::MoveProxy(ProxyId id, const Aabb& aabb, const glm::vec3& displacement) {
    const Aabb fat = FatBox(aabb, displacement);
    const Aabb& current = nodes_[id].box;
    // Still inside the fat box: nothing to do, unless that box has grown far larger than the proxy needs
    // (it moved fast and then slowed down), where it would make every query pass through it.
    if (current.Contains(aabb) && fat.Expanded(4.0f * margin_).Contains(current)) return false;
    RemoveLeaf(id);
    nodes_[id].box = fat;
    InsertLeaf(id);
    return true;
}

bool AabbTree::Compact(std::vector<ProxyId>& outNewIds) {
    const std::size_t live = root_ == NullProxy ? 0 : 2 * static_cast<std::size_t>(proxyCount_) - 1;
    if (nodes_.size() <= 2 * live + 64) return false;
    outNewIds.assign(nodes_.size(), NullProxy);
    std::vector<Node> packed;
    packed.reserve(live);
    if (root_ != NullProxy) {
        // Pre-order: a node, then its first subtree, then its second.
        std::vector<std::int32_t> stack{root_};
        while (!stack.empty()) {
            const std::int32_t old = stack.back();
            stack.pop_back();
            outNewIds[old] = static_cast<ProxyId>(packed.size());
            packed.push_back(nodes_[old]);
            if (!nodes_[old].IsLeaf()) {
                stack.push_back(nodes_[old].child2);
                stack.push_back(nodes_[old].child1);
            }
        }
        for (Node& node : packed) {
            if (node.parent != NullProxy) node.parent = outNewIds[node.parent];
            if (!node.IsLeaf()) {
                node.child1 = outNewIds[node.child1];
                node.child2 = outNewIds[node.child2];
            }
        }
        root_ = 0;
    }
    nodes_ = std::move(packed);
    freeList_ = NullProxy;
    return true;
}

void AabbTree::InsertLeaf(std::int32_t leaf) {
    if (root_ == NullProxy) {
        root_ = leaf;
        nodes_[leaf].parent = NullProxy;
        return;
    }
    const Aabb leafBox = nodes_[leaf].box;
    const float leafArea = leafBox.SurfaceArea();
    // Best-first search for the sibling of least cost: the new parent's surface plus the growth of every
    // ancestor. A subtree is left out once the growth above it plus the leaf's own surface, the least any
    // sibling inside it could cost, is no better than the best found.
    std::int32_t best = root_;
    float bestCost = Aabb::Union(nodes_[root_].box, leafBox).SurfaceArea();
    const auto later = [](const Candidate& a, const Candidate& b) { return a.inherited > b.inherited; };
    search_.clear();
    search_.push_back({root_, 0.0f});
    while (!search_.empty()) {
        std::pop_heap(search_.begin(), search_.end(), later);
        const Candidate c = search_.back();
        search_.pop_back();
        if (c.inherited + leafArea >= bestCost) break;
        const Node& node = nodes_[c.node];
        const float direct = Aabb::Union(node.box, leafBox).SurfaceArea();
        if (direct + c.inherited < bestCost) {
            bestCost = direct + c.inherited;
            best = c.node;
        }
        const float inherited = c.inherited + direct - node.box.SurfaceArea();
        if (node.IsLeaf() || inherited + leafArea >= bestCost) continue;
        for (const std::int32_t child : {node.child1, node.child2}) {
            search_.push_back({child, inherited});
            std::push_heap(search_.begin(), search_.end(), later);
        }
    }

    const std::int32_t sibling = best;
    const std::int32_t oldParent = nodes_[sibling].parent;
    const std::int32_t parent = AllocateNode();
    nodes_[parent].parent = oldParent;
    nodes_[parent].box = Aabb::Union(leafBox, nodes_[sibling].box);
    nodes_[parent].height = nodes_[sibling].height + 1;
    nodes_[parent].child1 = sibling;
    nodes_[parent].child2 = leaf;
    nodes_[sibling].parent = parent;
    nodes_[leaf].parent = parent;
    if (oldParent == NullProxy) {
        root_ = parent;
    } else if (nodes_[oldParent].child1 == sibling) {
        nodes_[oldParent].child1 = parent;
    } else {
        nodes_[oldParent].child2 = parent;
    }
    Refit(parent);
}

void AabbTree::RemoveLeaf(std::int32_t leaf) {
    if (leaf == root_) {
        root_ = NullProxy;
        return;
    }
    const std::int32_t parent = nodes_[leaf].parent;
    const std::int32_t grandParent = nodes_[parent].parent;
    const std::int32_t sibling =
        nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;
    nodes_[sibling].parent = grandParent;
    FreeNode(parent);
    if (grandParent == NullProxy) {
        root_ = sibling;
        return;
    }
    if (nodes_[grandParent].child1 == parent) {
        nodes_[grandParent].child1 = sibling;
    } else {
        nodes_[grandParent].child2 = sibling;
    }
    Refit(grandParent);
}

void AabbTree::Refit(std::int32_t from) {
    for (std::int32_t index = from; index != NullProxy; index = nodes_[index].parent) {
        index = Balance(index);
        Node& node = nodes_[index];
        node.box = Aabb::Union(nodes_[node.child1].box, nodes_[node.child2].box);
        node.height = 1 + std::max(nodes_[node.child1].height, nodes_[node.child2].height);
    }
}

// When one child of `id` is more than one level taller than the other, that child takes `id`'s place
// and `id` takes the shorter of its grandchildren. Returns the node now at `id`'s place.
std::int32_t AabbTree::Balance(std::int32_t id) {
    Node& a = nodes_[id];
    if (a.IsLeaf() || a.height < 2) return id;
    const int balance = nodes_[a.child2].height - nodes_[a.child1].height;
    if (balance >= -1 && balance <= 1) return id;

    std::int32_t& tallSlot = balance > 1 ? a.child2 : a.child1;
    const std::int32_t shortChild = balance > 1 ? a.child1 : a.child2;
    const std::int32_t tall = tallSlot;
    Node& t = nodes_[tall];
    const bool firstTaller = nodes_[t.child1].height > nodes_[t.child2].height;
    const std::int32_t tallGrand = firstTaller ? t.child1 : t.child2;
    const std::int32_t shortGrand = firstTaller ? t.child2 : t.child1;

    t.parent = a.parent;
    if (t.parent == NullProxy) {
        root_ = tall;
    } else if (nodes_[t.parent].child1 == id) {
        nodes_[t.parent].child1 = tall;
    } else {
        nodes_[t.parent].child2 = tall;
    }
    a.parent = tall;
    t.child1 = id;
    t.child2 = tallGrand;
    tallSlot = shortGrand;
    nodes_[shortGrand].parent = id;

    a.box = Aabb::Union(nodes_[shortChild].box, nodes_[shortGrand].box);
    a.height = 1 + std::max(nodes_[shortChild].height, nodes_[shortGrand].height);
    t.box = Aabb::Union(a.box, nodes_[tallGrand].box);
    t.height = 1 + std::max(a.height, nodes_[tallGrand].height);
    return tall;
}

} // namespace engine
