// Built top-down: each range of items is split where the surface-area heuristic says a random ray pays
// least to walk it (the items counted into bins by their centre along the widest axis of the centres,
// each plane between bins tried), falling back to halving the range where the centres coincide or the
// tree grows deep. Items are sorted by id first, so the same items always make the same tree.
#include "engine/physics/StaticTree.hpp"

#include <limits>

namespace engine {
namespace {

constexpr int kBins = 12;

Aabb Empty() {
    const float big = std::numeric_limits<float>::max();
    return {glm::vec3(big), glm::vec3(-big)};
}

} // namespace

void StaticTree::SetChild(Node& node, int slot, const Aabb& box, std::int32_t child) {
    node.minX[slot] = box.min.x;
    node.minY[slot] = box.min.y;
    node.minZ[slot] = box.min.z;
    node.maxX[slot] = box.max.x;
    node.maxY[slot] = box.max.y;
    node.maxZ[slot] = box.max.z;
    node.child[slot] = child;
}

void StaticTree::Build(std::vector<Item> items) {
    nodes_.clear();
    ids_.clear();
    if (items.empty()) return;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
    nodes_.reserve(items.size());
    ids_.reserve(items.size());
    rootBox_ = Empty();
    for (const Item& item : items) rootBox_ = Aabb::Union(rootBox_, item.box);
    root_ = BuildRange(items, 0, items.size(), 0);
}

std::int32_t StaticTree::BuildRange(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth) {
    if (end - begin == 1) {
        ids_.push_back(items[begin].id);
        return ~static_cast<std::int32_t>(ids_.size() - 1);
    }
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(end);
    Aabb centres = Empty();
    for (auto it = first; it != last; ++it) {
        const glm::vec3 c = it->box.Center();
        centres = Aabb::Union(centres, {c, c});
    }
    const glm::vec3 extent = centres.max - centres.min;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);

    std::size_t split = 0;
    if (extent[axis] > 0.0f && depth < kSurfaceDepth) {
        const float scale = kBins / extent[axis];
        const auto binOf = [&](const Item& item) {
            return std::min(kBins - 1,
                            static_cast<int>((item.box.Center()[axis] - centres.min[axis]) * scale));
        };
        std::array<Aabb, kBins> boxes;
        boxes.fill(Empty());
        std::array<int, kBins> counts{};
        for (auto it = first; it != last; ++it) {
            const int bin = binOf(*it);
            boxes[bin] = Aabb::Union(boxes[bin], it->box);
            ++counts[bin];
        }
        // Cost of the planes after bin b: the left side's items times its surface, and the right's.
        std::array<float, kBins - 1> leftCost;
        Aabb left = Empty();
        int leftCount = 0;
        for (int b = 0; b + 1 < kBins; ++b) {
            left = Aabb::Union(left, boxes[b]);
            leftCount += counts[b];
            leftCost[b] = leftCount > 0 ? float(leftCount) * left.SurfaceArea() : 0.0f;
        }
        Aabb right = Empty();
        int rightCount = 0, best = -1;
        float bestCost = std::numeric_limits<float>::infinity();
        for (int b = kBins - 2; b >= 0; --b) {
            right = Aabb::Union(right, boxes[b + 1]);
            rightCount += counts[b + 1];
            if (rightCount == 0 || rightCount == int(end - begin)) continue;
            const float cost = leftCost[b] + float(rightCount) * right.SurfaceArea();
            if (cost < bestCost) {
                bestCost = cost;
                best = b;
            }
        }
        if (best >= 0)
            split = static_cast<std::size_t>(
                std::partition(first, last, [&](const Item& item) { return binOf(item) <= best; }) -
                items.begin());
    }
    if (split == 0) {
        split = begin + (end - begin) / 2;
        std::nth_element(first, items.begin() + static_cast<std::ptrdiff_t>(split), last,
                         [axis](const Item& a, const Item& b) {
                             const float ca = a.box.Center()[axis], cb = b.box.Center()[axis];
                             return ca < cb || (ca == cb && a.id < b.id);
                         });
    }

    const auto index = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
    const std::pair<std::size_t, std::size_t> ranges[2] = {{begin, split}, {split, end}};
    for (int k = 0; k < 2; ++k) {
        Aabb box = Empty();
        for (std::size_t i = ranges[k].first; i < ranges[k].second; ++i) box = Aabb::Union(box, items[i].box);
        const std::int32_t child = BuildRange(items, ranges[k].first, ranges[k].second, depth + 1);
        SetChild(nodes_[static_cast<std::size_t>(index)], k, box, child);
    }
    return index;
}

} // namespace engine
