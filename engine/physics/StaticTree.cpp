// Built top-down: each range of items is split where the surface-area heuristic says a random ray pays
// least to walk it (the items counted into bins by their centre along the widest axis of the centres,
// each plane between bins tried), falling back to halving the range where the centres coincide or the
// tree grows deep. A node takes four ranges: its range split, and the larger halves split again. Items
// are sorted by id first, so the same items always make the same tree.
#include "engine/physics/StaticTree.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr int kBins = 12;

Aabb Empty() {
    const float big = std::numeric_limits<float>::max();
    return {glm::vec3(big), glm::vec3(-big)};
}

Aabb BoxOf(const std::vector<StaticTree::Item>& items, std::size_t begin, std::size_t end) {
    Aabb box = Empty();
    for (std::size_t i = begin; i < end; ++i) box = Aabb::Union(box, items[i].box);
    return box;
}

// A few float steps at the size of `v`: more than an add, with or without a fused multiply, rounds off.
float Slack(float v) {
    return std::abs(v) * 5e-7f + 1e-30f;
}

#if defined(__SSE2__)
// Four steps of a node, bytes to floats.
__m128 Steps(const std::array<std::uint8_t, 4>& q) {
    std::int32_t packed;
    std::memcpy(&packed, q.data(), sizeof packed);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(packed);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}
#endif

} // namespace

unsigned StaticTree::OverlapsChildren(const Node& n, const Aabb& aabb) {
    unsigned present = 0;
    for (int k = 0; k < kWidth; ++k)
        if (n.child[k] != kNone) present |= 1u << k;
#if defined(__SSE2__)
    __m128 overlap = _mm_castsi128_ps(_mm_set1_epi32(-1));
    const std::array<const std::array<std::uint8_t, kWidth>*, 3> lows = {&n.lowX, &n.lowY, &n.lowZ},
                                                                 highs = {&n.highX, &n.highY, &n.highZ};
    for (int axis = 0; axis < 3; ++axis) {
        const __m128 min = _mm_set1_ps(n.min[axis]), step = _mm_set1_ps(n.step[axis]);
        const __m128 lo = _mm_add_ps(min, _mm_mul_ps(Steps(*lows[axis]), step));
        const __m128 hi = _mm_add_ps(min, _mm_mul_ps(Steps(*highs[axis]), step));
        overlap = _mm_and_ps(overlap, _mm_and_ps(_mm_cmple_ps(lo, _mm_set1_ps(aabb.max[axis])),
                                                 _mm_cmple_ps(_mm_set1_ps(aabb.min[axis]), hi)));
    }
    return present & static_cast<unsigned>(_mm_movemask_ps(overlap));
#else
    const ChildBoxes b = Unpack(n);
    unsigned overlaps = 0;
    for (int k = 0; k < kWidth; ++k)
        if (b.minX[k] <= aabb.max.x && aabb.min.x <= b.maxX[k] && b.minY[k] <= aabb.max.y &&
            aabb.min.y <= b.maxY[k] && b.minZ[k] <= aabb.max.z && aabb.min.z <= b.maxZ[k])
            overlaps |= 1u << k;
    return present & overlaps;
#endif
}

// The four slab tests side by side: in SSE where there is, else one child at a time with the same operations
// in the same order (two-operand min and max, which is what the SSE instructions do for numbers).
unsigned StaticTree::RayMeetsChildren(const Node& n, const glm::vec3& origin, const glm::vec3& inverse,
                                      float maxDistance, std::array<float, kWidth>& outEntry) {
    unsigned present = 0;
    for (int k = 0; k < kWidth; ++k)
        if (n.child[k] != kNone) present |= 1u << k;
#if defined(__SSE2__)
    const auto slab = [&](const std::array<std::uint8_t, kWidth>& low,
                          const std::array<std::uint8_t, kWidth>& high, int axis, __m128& outNear,
                          __m128& outFar) {
        const __m128 min = _mm_set1_ps(n.min[axis]), step = _mm_set1_ps(n.step[axis]);
        const __m128 o = _mm_set1_ps(origin[axis]), inv = _mm_set1_ps(inverse[axis]);
        const __m128 lo = _mm_add_ps(min, _mm_mul_ps(Steps(low), step));
        const __m128 hi = _mm_add_ps(min, _mm_mul_ps(Steps(high), step));
        const __m128 t1 = _mm_mul_ps(_mm_sub_ps(lo, o), inv), t2 = _mm_mul_ps(_mm_sub_ps(hi, o), inv);
        outNear = _mm_min_ps(t2, t1);
        outFar = _mm_max_ps(t2, t1);
    };
    __m128 nearX, farX, nearY, farY, nearZ, farZ;
    slab(n.lowX, n.highX, 0, nearX, farX);
    slab(n.lowY, n.highY, 1, nearY, farY);
    slab(n.lowZ, n.highZ, 2, nearZ, farZ);
    const __m128 entry = _mm_max_ps(_mm_max_ps(nearZ, nearY), _mm_max_ps(nearX, _mm_setzero_ps()));
    const __m128 exit = _mm_min_ps(_mm_min_ps(farZ, farY), _mm_min_ps(farX, _mm_set1_ps(maxDistance)));
    _mm_storeu_ps(outEntry.data(), entry);
    return present & static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(entry, exit)));
#else
    const ChildBoxes b = Unpack(n);
    unsigned meets = 0;
    for (int k = 0; k < kWidth; ++k) {
        const float x1 = (b.minX[k] - origin.x) * inverse.x, x2 = (b.maxX[k] - origin.x) * inverse.x;
        const float y1 = (b.minY[k] - origin.y) * inverse.y, y2 = (b.maxY[k] - origin.y) * inverse.y;
        const float z1 = (b.minZ[k] - origin.z) * inverse.z, z2 = (b.maxZ[k] - origin.z) * inverse.z;
        const float entry =
            std::max(std::max(0.0f, std::min(x1, x2)), std::max(std::min(y1, y2), std::min(z1, z2)));
        const float exit =
            std::min(std::min(maxDistance, std::max(x1, x2)), std::min(std::max(y1, y2), std::max(z1, z2)));
        outEntry[k] = entry;
        if (entry <= exit) meets |= 1u << k;
    }
    return present & meets;
#endif
}

void StaticTree::Build(std::vector<Item> items) {
    nodes_.clear();
    ids_.clear();
    if (items.empty()) return;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
    nodes_.reserve(items.size() / 2 + 1);
    ids_.reserve(items.size());
    rootBox_ = BoxOf(items, 0, items.size());
    root_ = BuildNode(items, 0, items.size(), 0);
}

std::size_t StaticTree::Split(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth) const {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(end);
    Aabb centres = Empty();
    for (auto it = first; it != last; ++it) {
        const glm::vec3 c = it->box.Center();
        centres = Aabb::Union(centres, {c, c});
    }
    const glm::vec3 extent = centres.max - centres.min;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);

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
        // Cost of the plane after bin b: the left side's items times its surface, and the right's.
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
            return static_cast<std::size_t>(
                std::partition(first, last, [&](const Item& item) { return binOf(item) <= best; }) -
                items.begin());
    }
    const std::size_t half = begin + (end - begin) / 2;
    std::nth_element(first, items.begin() + static_cast<std::ptrdiff_t>(half), last,
                     [axis](const Item& a, const Item& b) {
                         const float ca = a.box.Center()[axis], cb = b.box.Center()[axis];
                         return ca < cb || (ca == cb && a.id < b.id);
                     });
    return half;
}

std::int32_t StaticTree::BuildNode(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth) {
    if (end - begin == 1) {
        ids_.push_back(items[begin].id);
        return ~static_cast<std::int32_t>(ids_.size() - 1);
    }
    // The range in two, then each half of more than one item in two again.
    std::array<std::pair<std::size_t, std::size_t>, kWidth> ranges;
    int count = 0;
    const std::size_t mid = Split(items, begin, end, depth);
    for (const auto& [from, to] : {std::pair{begin, mid}, std::pair{mid, end}}) {
        if (to - from == 1) {
            ranges[count++] = {from, to};
            continue;
        }
        const std::size_t cut = Split(items, from, to, depth + 1);
        ranges[count++] = {from, cut};
        ranges[count++] = {cut, to};
    }

    const auto index = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
    std::array<Aabb, kWidth> boxes;
    std::array<std::int32_t, kWidth> children;
    for (int k = 0; k < count; ++k) {
        boxes[k] = BoxOf(items, ranges[k].first, ranges[k].second);
        children[k] = BuildNode(items, ranges[k].first, ranges[k].second, depth + 2);
    }
    Node& node = nodes_[static_cast<std::size_t>(index)];
    Pack(node, BoxOf(items, begin, end), boxes, count);
    for (int k = 0; k < kWidth; ++k) node.child[k] = k < count ? children[k] : kNone;
    return index;
}

// Steps of 1/255 of the node's box, a little more so that step 255 lies past its far side; each child's
// sides rounded outwards to a step, with room for how the walk's own add rounds.
void StaticTree::Pack(Node& node, const Aabb& box, const std::array<Aabb, kWidth>& boxes, int count) {
    node.min = box.min;
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = box.min[axis], hi = box.max[axis];
        const float far = hi + Slack(hi) + Slack(lo);
        float step = (far - lo) / 255.0f;
        while (lo + 255.0f * step < far) step *= 1.0f + 1e-6f;
        node.step[axis] = step;
        const auto at = [&](int q) { return lo + float(q) * step; };
        std::array<std::uint8_t, kWidth>& low = axis == 0 ? node.lowX : axis == 1 ? node.lowY : node.lowZ;
        std::array<std::uint8_t, kWidth>& high = axis == 0 ? node.highX : axis == 1 ? node.highY : node.highZ;
        for (int k = 0; k < kWidth; ++k) {
            if (k >= count) {
                low[k] = high[k] = 0;
                continue;
            }
            const float from = boxes[k].min[axis], to = boxes[k].max[axis];
            int q = step > 0.0f ? std::clamp(int(std::floor((from - lo) / step)), 0, 255) : 0;
            while (q > 0 && at(q) > from - Slack(from)) --q;
            low[k] = static_cast<std::uint8_t>(q);
            q = step > 0.0f ? std::clamp(int(std::ceil((to - lo) / step)), 0, 255) : 255;
            while (q < 255 && at(q) < to + Slack(to)) ++q;
            high[k] = static_cast<std::uint8_t>(q);
        }
    }
}

} // namespace engine
