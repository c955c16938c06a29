// Insertion picks the sibling that least increases the total surface of the tree (the surface of a
// box is what a random ray or box query pays to enter it), by a best-first search over the tree, then
// walks back up refitting boxes and rotating any node whose subtrees differ in height by more than one,
// so the height stays logarithmic whatever order proxies arrive and move in.
//
// Moving proxies keep their place. A proxy that leaves its fat box gets a new one and, while that stays
// beside its sibling (the next part of a chain moving with it), only the boxes above it are refitted;
// one that has moved off from its sibling is re-inserted where it now is. How far a new fat box reaches
// ahead of the motion varies from box to box: parts moving at one speed would otherwise leave their
// boxes in the same step, every few steps, and the owner's work for new boxes come in waves.
#include "engine/physics/AabbTree.hpp"

#include <cassert>
#include <glm/vector_relational.hpp>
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

namespace {

// How many steps of its motion a leaf's next fat box reaches ahead: 2 to 6, 4 on average, picked by a hash
// of the leaf's user data and how many boxes it has had, so the same run makes the same tree.
constexpr float kLeastLookAhead = 2.0f, kMostLookAhead = 6.0f;
float LookAhead(std::uint64_t userData, std::uint32_t boxes) {
    // splitmix64's finaliser: each box's pick unrelated to the last one's.
    std::uint64_t h = userData * 0x9e3779b97f4a7c15ull + boxes;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    h ^= h >> 31;
    return kLeastLookAhead + (kMostLookAhead - kLeastLookAhead) * float(h >> 40) * (1.0f / 16777216.0f);
}

} // namespace

Aabb AabbTree::FatBox(const Aabb& aabb, const glm::vec3& displacement, float lookAhead) const {
    // Stretch ahead of the motion, so a proxy moving steadily re-fattens every few steps, not every step.
    Aabb fat = aabb.Expanded(margin_);
    const glm::vec3 ahead = displacement * lookAhead;
    fat.min += glm::min(ahead, glm::vec3(0.0f));
    fat.max += glm::max(ahead, glm::vec3(0.0f));
    return fat;
}

AabbTree::ProxyId AabbTree::CreateProxy(const Aabb& aabb, std::uint64_t userData, SeenLayers seen) {
    const std::int32_t id = AllocateNode();
    nodes_[id].box = FatBox(aabb, glm::vec3(0.0f), 0.0f);
    nodes_[id].userData = userData;
    nodes_[id].seen = seen;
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

AabbTree::Move AabbTree::MoveProxy(ProxyId id, const Aabb& aabb, const glm::vec3& displacement) {
    Node& leaf = nodes_[id];
    // Still inside the fat box: nothing to do, unless that box has grown far larger than any new one would
    // be (it moved fast and then slowed down), where it would make every query pass through it. Its size
    // is what counts: the side it moves away from falls behind, as far as the side ahead had reached.
    const Aabb largest = FatBox(aabb, displacement, kMostLookAhead);
    const glm::vec3 room = largest.max - largest.min + glm::vec3(4.0f * margin_);
    if (leaf.box.Contains(aabb) && glm::all(glm::lessThanEqual(leaf.box.max - leaf.box.min, room)))
        return Move::Kept;
    const Aabb fat = FatBox(aabb, displacement, LookAhead(leaf.userData, leaf.boxes++));
    if (StaysBySibling(id, fat)) {
        leaf.box = fat;
        RefitInPlace(leaf.parent);
        return Move::Refitted;
    }
    RemoveLeaf(id);
    nodes_[id].box = fat;
    InsertLeaf(id);
    return Move::Reinserted;
}

// Beside its sibling while the two together cover little more than each alone: a box that has moved
// away would make its parent's box, and every walk through it, larger.
bool AabbTree::StaysBySibling(std::int32_t leaf, const Aabb& fat) const {
    const std::int32_t parent = nodes_[leaf].parent;
    if (parent == NullProxy) return true;
    const Node& p = nodes_[parent];
    const Aabb& sibling = nodes_[p.child1 == leaf ? p.child2 : p.child1].box;
    return Aabb::Union(fat, sibling).SurfaceArea() <= 2.0f * (fat.SurfaceArea() + sibling.SurfaceArea());
}

void AabbTree::SetSeen(ProxyId id, SeenLayers seen) {
    nodes_[id].seen = seen;
    for (std::int32_t index = nodes_[id].parent; index != NullProxy; index = nodes_[index].parent)
        Fit(nodes_[index]);
}

void AabbTree::Fit(Node& node) const {
    const Node &a = nodes_[node.child1], &b = nodes_[node.child2];
    node.box = Aabb::Union(a.box, b.box);
    node.height = 1 + std::max(a.height, b.height);
    node.seen = {a.seen.layers | b.seen.layers, a.seen.solidLayers | b.seen.solidLayers};
}

void AabbTree::RefitInPlace(std::int32_t from) {
    for (std::int32_t index = from; index != NullProxy; index = nodes_[index].parent) {
        Node& node = nodes_[index];
        const Aabb before = node.box;
        Fit(node);
        if (node.box == before) return;
    }
}

bool AabbTree::IsConsistent() const {
    if (root_ == NullProxy) return proxyCount_ == 0;
    int leaves = 0;
    std::vector<std::int32_t> stack{root_};
    while (!stack.empty()) {
        const Node& n = nodes_[stack.back()];
        stack.pop_back();
        if (n.IsLeaf()) {
            ++leaves;
            continue;
        }
        const Node &a = nodes_[n.child1], &b = nodes_[n.child2];
        if (n.box != Aabb::Union(a.box, b.box) || n.seen.layers != (a.seen.layers | b.seen.layers) ||
            n.seen.solidLayers != (a.seen.solidLayers | b.seen.solidLayers) ||
            n.height != 1 + std::max(a.height, b.height))
            return false;
        if (&nodes_[a.parent] != &n || &nodes_[b.parent] != &n) return false;
        stack.push_back(n.child1);
        stack.push_back(n.child2);
    }
    return leaves == proxyCount_;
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
    nodes_[parent].child1 = sibling;
    nodes_[parent].child2 = leaf;
    Fit(nodes_[parent]);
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
        Fit(nodes_[index]);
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

    Fit(a);
    Fit(t);
    return tall;
}

} // namespace engine
