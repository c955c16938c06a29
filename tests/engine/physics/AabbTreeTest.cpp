#include "engine/physics/AabbTree.hpp"

#include "RandomShapes.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace engine {
namespace {

using test::Uniform;

// Half extents stay at or above 0.05, so min lies below max on each axis and no box is flat.
Aabb RandomBox(std::mt19937& rng, float spread) {
    const glm::vec3 c(Uniform(rng, -spread, spread), Uniform(rng, -spread, spread),
                      Uniform(rng, -spread, spread));
    const glm::vec3 h(Uniform(rng, 0.05f, 1), Uniform(rng, 0.05f, 1), Uniform(rng, 0.05f, 1));
    return {c - h, c + h};
}

// Slab test: clips the stretch [0, maxDistance] to the box's range on each axis and returns where
// it starts, which is 0 when the origin is inside. For a box spanning 2 to 3 on x and holding the
// origin's y and z, a ray from x 0 along x leaves [2, 3] and returns 2; with maxDistance 1 nothing
// is left and there is no hit.
std::optional<float> RayEntry(const Aabb& box, glm::vec3 o, glm::vec3 d, float maxDistance) {
    float lo = 0, hi = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to the slab would divide by zero, giving NaN for an origin on a face, so
        // it is settled by whether the origin lies between the faces.
        if (d[i] == 0) {
            if (o[i] < box.min[i] || o[i] > box.max[i]) return std::nullopt;
            continue;
        }
        float t1 = (box.min[i] - o[i]) / d[i], t2 = (box.max[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1), hi = std::min(hi, t2);
    }
    if (lo > hi) return std::nullopt;
    return lo;
}

// Proxies mirrored in a map, churned by random creates, moves and destroys; every query is checked
// against a pass over the map.
class AabbTreeChurn : public ::testing::Test {
protected:
    void Create(float spread = 40) {
        const Aabb box = RandomBox(rng, spread);
        const auto id = tree.CreateProxy(box, serial);
        // The increment comes after both uses of the number, so tree and map hold the same user
        // data.
        boxes[id] = {box, serial++};
    }
    void MoveOne() {
        // Needs at least one box: with an empty map the range would be 0 to -1.
        auto it = std::next(boxes.begin(), std::uniform_int_distribution<int>(0, int(boxes.size()) - 1)(rng));
        const glm::vec3 step(Uniform(rng, -0.3f, 0.3f), Uniform(rng, -0.3f, 0.3f), Uniform(rng, -0.3f, 0.3f));
        it->second.box = {it->second.box.min + step, it->second.box.max + step};
        tree.MoveProxy(it->first, it->second.box, step);
    }
    void DestroyOne() {
        auto it = std::next(boxes.begin(), std::uniform_int_distribution<int>(0, int(boxes.size()) - 1)(rng));
        tree.DestroyProxy(it->first);
        boxes.erase(it);
    }

    struct Entry {
        Aabb box;
        std::uint64_t userData;
    };
    std::mt19937 rng{3};
    AabbTree tree{0.2f};
    std::map<AabbTree::ProxyId, Entry> boxes;
    std::uint64_t serial = 100;
};

TEST_F(AabbTreeChurn, QueriesFindEveryOverlappingProxyThroughCreatesMovesAndDestroys) {
    for (int round = 0; round < 20; ++round) {
        // Each round nets 50 proxies, so the tree is checked at sizes from 50 up to 1000.
        for (int i = 0; i < 150; ++i) Create();
        for (int i = 0; i < 2000; ++i) MoveOne();
        for (int i = 0; i < 100; ++i) DestroyOne();
        ASSERT_EQ(tree.ProxyCount(), int(boxes.size()));

        for (int q = 0; q < 50; ++q) {
            const Aabb query = RandomBox(rng, 40);
            std::set<AabbTree::ProxyId> visited;
            tree.Query(query, [&](AabbTree::ProxyId id) {
                EXPECT_TRUE(visited.insert(id).second) << "visited twice";
                EXPECT_TRUE(tree.FatAabb(id).Overlaps(query));
                return true;
            });
            for (const auto& [id, entry] : boxes) {
                EXPECT_TRUE(tree.FatAabb(id).Contains(entry.box));
                EXPECT_EQ(tree.UserData(id), entry.userData);
                // Checked one way: a visited proxy may miss the query with its tight box, because
                // the walk goes by fat boxes.
                if (entry.box.Overlaps(query)) {
                    EXPECT_TRUE(visited.count(id)) << "missed " << id;
                }
            }
        }
    }
}

TEST_F(AabbTreeChurn, RayWalkMeetsEveryFatBoxOnTheRayAndCutOffFindsTheNearest) {
    // Dense enough that a ray passes through dozens of boxes.
    for (int i = 0; i < 3000; ++i) Create(6);
    for (int i = 0; i < 3000; ++i) MoveOne();
    for (int i = 0; i < 1000; ++i) DestroyOne();
    int walked = 0, cut = 0;
    for (int r = 0; r < 300; ++r) {
        const glm::vec3 o(Uniform(rng, -7, 7), Uniform(rng, -7, 7), Uniform(rng, -7, 7));
        glm::vec3 d =
            glm::normalize(glm::vec3(Uniform(rng, -1, 1), Uniform(rng, -1, 1), Uniform(rng, -1, 1)));
        if (r % 10 == 0) d = {0, 0, 1}; // zero components take the parallel path
        const float maxDistance = Uniform(rng, 5, 20);

        std::set<AabbTree::ProxyId> onRay;
        std::optional<float> nearest;
        for (const auto& [id, entry] : boxes) {
            // Two references: the full set is judged on fat boxes, as the tree walks them, and the
            // nearest hit on tight boxes.
            if (RayEntry(tree.FatAabb(id), o, d, maxDistance)) onRay.insert(id);
            if (auto t = RayEntry(entry.box, o, d, maxDistance); t && (!nearest || *t < *nearest))
                nearest = t;
        }

        std::set<AabbTree::ProxyId> met;
        tree.Raycast(o, d, maxDistance, [&](AabbTree::ProxyId id, float cutoff) {
            met.insert(id);
            // Handing back the cutoff unchanged keeps the ray at full length, so no box on it may
            // be skipped.
            return cutoff;
        });
        ASSERT_EQ(met, onRay) << r;
        walked += int(met.size());

        std::optional<float> found;
        tree.Raycast(o, d, maxDistance, [&](AabbTree::ProxyId id, float cutoff) {
            ++cut;
            // Clipping to the current cutoff means a hit can be no farther than the one before, so
            // the last value of found is the nearest.
            const auto t = RayEntry(boxes.at(id).box, o, d, cutoff);
            if (!t) return cutoff;
            found = t;
            return *t;
        });
        ASSERT_EQ(found.has_value(), nearest.has_value()) << r;
        if (found) {
            EXPECT_FLOAT_EQ(*found, *nearest) << r;
        }
    }
    // Nearer subtrees first and the cut-off must spare most of the walk.
    EXPECT_GT(walked, 300 * 10);
    EXPECT_LT(cut, walked / 2);
}

// A tree that lost most of its proxies packs itself: the same proxies, boxes, user data and height under
// new ids, and it goes on taking creates, moves and destroys.
TEST_F(AabbTreeChurn, CompactingKeepsEveryProxyUnderItsNewId) {
    for (int i = 0; i < 600; ++i) Create();
    std::vector<AabbTree::ProxyId> newIds;
    EXPECT_FALSE(tree.Compact(newIds)) << "nothing to pack";
    for (int i = 0; i < 550; ++i) DestroyOne();
    const int height = tree.Height();
    ASSERT_TRUE(tree.Compact(newIds));
    std::map<AabbTree::ProxyId, Entry> moved;
    for (const auto& [id, entry] : boxes) {
        const AabbTree::ProxyId now = newIds[id];
        ASSERT_GE(now, 0);
        EXPECT_EQ(tree.UserData(now), entry.userData);
        EXPECT_TRUE(tree.FatAabb(now).Contains(entry.box));
        // Goes into a second map because a new id may equal an old one still to be read from
        // boxes.
        moved[now] = entry;
    }
    boxes = moved;
    EXPECT_EQ(tree.Height(), height);
    EXPECT_EQ(tree.ProxyCount(), 50);
    for (int i = 0; i < 100; ++i) Create();
    for (int i = 0; i < 500; ++i) MoveOne();
    for (int i = 0; i < 60; ++i) DestroyOne();
    for (int q = 0; q < 50; ++q) {
        const Aabb query = RandomBox(rng, 40);
        std::set<AabbTree::ProxyId> visited, expected;
        // A repeated id returns false, which ends the walk, so it can show up as missing ids
        // below.
        tree.Query(query, [&](AabbTree::ProxyId id) { return visited.insert(id).second; });
        for (const auto& [id, entry] : boxes)
            if (tree.FatAabb(id).Overlaps(query)) expected.insert(id);
        EXPECT_EQ(visited, expected);
    }
}

TEST(AabbTree, StaysShallowWhenProxiesArriveInOrder) {
    AabbTree tree;
    for (int i = 0; i < 4096; ++i) tree.CreateProxy({glm::vec3(i, 0, 0), glm::vec3(i + 0.5f, 1, 1)}, i);
    // A balanced binary tree over 4096 leaves has height 13; one kept in AVL balance at most 1.44 times that.
    EXPECT_LE(tree.Height(), 18);
    // 4096 is 2^12, so no binary tree holds that many leaves in fewer than 13 levels.
    EXPECT_GE(tree.Height(), 13);
}

TEST(AabbTree, AMoveGetsANewFatBoxOnlyWhenLeavingTheOldOne) {
    AabbTree tree(0.5f);
    const auto id = tree.CreateProxy({glm::vec3(0), glm::vec3(1)}, 7);
    tree.CreateProxy({glm::vec3(10), glm::vec3(11)}, 8);
    EXPECT_EQ(tree.MoveProxy(id, {glm::vec3(0.3f), glm::vec3(1.3f)}, glm::vec3(0.3f)), AabbTree::Move::Kept);
    EXPECT_NE(tree.MoveProxy(id, {glm::vec3(5), glm::vec3(6)}, glm::vec3(4.7f)), AabbTree::Move::Kept);
    const auto found = [&](const Aabb& where) {
        std::vector<std::uint64_t> out;
        tree.Query(where, [&](AabbTree::ProxyId p) {
            out.push_back(tree.UserData(p));
            return true;
        });
        return out;
    };
    EXPECT_EQ(found({glm::vec3(5.4f), glm::vec3(5.6f)}), std::vector<std::uint64_t>{7});
    EXPECT_TRUE(found({glm::vec3(-0.2f), glm::vec3(0.2f)}).empty());
    // The fat box reaches ahead of the motion...
    EXPECT_GT(tree.FatAabb(id).max.x, 6 + 0.5f + 4.7f);
    // ...and is rebuilt once the proxy stops, rather than staying stretched.
    EXPECT_NE(tree.MoveProxy(id, {glm::vec3(5), glm::vec3(6)}, glm::vec3(0)), AabbTree::Move::Kept);
    EXPECT_FLOAT_EQ(tree.FatAabb(id).max.x, 6.5f);
}

// A snake's parts along a weaving track, `spacing` apart behind the head at `travelled`.
glm::vec3 ChainPoint(float travelled, int part, float spacing = 0.8f) {
    const float s = travelled - float(part) * spacing;
    return {2.0f * std::sin(0.3f * s), 0.5f, s};
}

// A long chain running down a track among still boxes, from a standstill: after the start, when every
// part leaves its first box at once, the parts get new fat boxes a few at a time, each where it is in the
// tree, and every query and ray still meets exactly the fat boxes on it.
TEST(AabbTree, AChainMovingTogetherIsRefittedInPlaceAndNotInWaves) {
    constexpr int kParts = 300;
    AabbTree tree(0.1f);
    std::mt19937 rng(17);
    std::map<AabbTree::ProxyId, Aabb> boxes;
    std::vector<AabbTree::ProxyId> parts;
    const auto partBox = [](glm::vec3 c) { return Aabb{c - glm::vec3(0.45f), c + glm::vec3(0.45f)}; };
    for (int i = 0; i < kParts; ++i) {
        const Aabb box = partBox(ChainPoint(0, i));
        parts.push_back(tree.CreateProxy(box, std::uint64_t(i)));
        boxes[parts.back()] = box;
    }
    for (int i = 0; i < 100; ++i) {
        const glm::vec3 c(Uniform(rng, -4, 4), 0.5f, Uniform(rng, -250, 100));
        const Aabb box{c - glm::vec3(0.5f), c + glm::vec3(0.5f)};
        boxes[tree.CreateProxy(box, 1000 + i)] = box;
    }
    int reinserted = 0, busiest = 0, total = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        int refattened = 0;
        for (int i = 0; i < kParts; ++i) {
            const Aabb box = partBox(ChainPoint(0.15f * float(frame), i));
            const glm::vec3 step = box.Center() - boxes[parts[i]].Center();
            const AabbTree::Move move = tree.MoveProxy(parts[i], box, step);
            refattened += move != AabbTree::Move::Kept;
            reinserted += move == AabbTree::Move::Reinserted;
            boxes[parts[i]] = box;
        }
        if (frame == 1) {
            EXPECT_EQ(refattened, kParts) << "the first step leaves every standing box";
        }
        if (frame > 15) busiest = std::max(busiest, refattened);
        total += refattened;
        ASSERT_TRUE(tree.IsConsistent()) << frame;
        for (const auto& [id, box] : boxes) ASSERT_TRUE(tree.FatAabb(id).Contains(box)) << frame;
        if (frame % 10) continue;
        const glm::vec3 head = ChainPoint(0.15f * float(frame), 0);
        for (int q = 0; q < 20; ++q) {
            const glm::vec3 c(Uniform(rng, -4, 4), Uniform(rng, 0, 1), head.z - Uniform(rng, 0, 240));
            const Aabb query{c - glm::vec3(0.6f), c + glm::vec3(0.6f)};
            const glm::vec3 o(c.x, 5, c.z), down(0, -1, 0);
            std::set<AabbTree::ProxyId> visited, met, overlapping, onRay;
            tree.Query(query, [&](AabbTree::ProxyId id) { return visited.insert(id).second; });
            tree.Raycast(o, down, 10, [&](AabbTree::ProxyId id, float cutoff) {
                met.insert(id);
                return cutoff;
            });
            for (const auto& [id, box] : boxes) {
                if (tree.FatAabb(id).Overlaps(query)) overlapping.insert(id);
                if (RayEntry(tree.FatAabb(id), o, down, 10)) onRay.insert(id);
            }
            EXPECT_EQ(visited, overlapping) << frame;
            EXPECT_EQ(met, onRay) << frame;
        }
    }
    // The parts stay by their neighbours in the tree: only those first put beside a still box, which they
    // leave behind, are inserted anew.
    EXPECT_LT(reinserted, total / 50);
    // About one part in five gets a new box each step; all of them together did every few steps.
    EXPECT_LE(busiest, kParts / 3);
}

// A box that jumps away from its neighbour is inserted where it lands.
TEST(AabbTree, ABoxThatMovesOffFromItsNeighbourIsReinserted) {
    AabbTree tree(0.1f);
    const auto a = tree.CreateProxy({glm::vec3(0), glm::vec3(1)}, 1);
    tree.CreateProxy({glm::vec3(1.2f, 0, 0), glm::vec3(2.2f, 1, 1)}, 2);
    tree.CreateProxy({glm::vec3(50, 0, 0), glm::vec3(51, 1, 1)}, 3);
    EXPECT_EQ(tree.MoveProxy(a, {glm::vec3(0, 0, 0.3f), glm::vec3(1, 1, 1.3f)}, glm::vec3(0, 0, 0.3f)),
              AabbTree::Move::Refitted);
    EXPECT_EQ(tree.MoveProxy(a, {glm::vec3(49, 2, 0), glm::vec3(50, 3, 1)}, glm::vec3(0)),
              AabbTree::Move::Reinserted);
    EXPECT_TRUE(tree.IsConsistent());
    std::vector<std::uint64_t> found;
    tree.Query({glm::vec3(49.5f, 2.5f, 0.5f), glm::vec3(49.6f, 2.6f, 0.6f)}, [&](AabbTree::ProxyId id) {
        found.push_back(tree.UserData(id));
        return true;
    });
    EXPECT_EQ(found, std::vector<std::uint64_t>{1});
}

// Triggers on one layer in a crowd, solids on two others: a ray's filter walks only what it may see, and
// meets exactly those of them whose fat box is on the ray, through layer and role changes.
TEST(AabbTree, ARayFilterEntersNoSubtreeOfWhatItDoesNotSee) {
    AabbTree tree(0.1f);
    std::mt19937 rng(23);
    struct Entry {
        Aabb box;
        int layer;
        bool trigger;
    };
    std::map<AabbTree::ProxyId, Entry> entries;
    const auto add = [&](float spread, int layer, bool trigger) {
        const Aabb box = RandomBox(rng, spread);
        entries[tree.CreateProxy(box, entries.size(), SeenLayers::Of(layer, trigger))] = {box, layer,
                                                                                          trigger};
    };
    // The triggers bunched like a snake's parts, the solids spread around them.
    for (int i = 0; i < 400; ++i) add(4, 10, true);
    for (int i = 0; i < 40; ++i) add(12, i % 2 ? 0 : 3, false);
    struct Case {
        const char* name;
        QueryFilter filter;
    };
    const Case cases[] = {
        {"the default sees everything", {}},
        {"no triggers", {.triggers = false}},
        {"layer 3", {.layerMask = 1u << 3}},
        {"layer 10, no triggers", {.layerMask = 1u << 10, .triggers = false}},
        {"layers 0 and 10", {.layerMask = 1u | (1u << 10)}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (round ? ", after changes" : ""));
            for (int r = 0; r < 60; ++r) {
                const glm::vec3 o(Uniform(rng, -6, 6), Uniform(rng, -6, 6), -14);
                const glm::vec3 d =
                    glm::normalize(glm::vec3(Uniform(rng, -0.3f, 0.3f), Uniform(rng, -0.3f, 0.3f), 1));
                std::set<AabbTree::ProxyId> met, expected;
                tree.Raycast(o, d, 30, c.filter, [&](AabbTree::ProxyId id, float cutoff) {
                    met.insert(id);
                    return cutoff;
                });
                for (const auto& [id, e] : entries)
                    if (c.filter.Accepts(1u << e.layer, e.trigger) && RayEntry(tree.FatAabb(id), o, d, 30))
                        expected.insert(id);
                ASSERT_EQ(met, expected) << r;
            }
        }
        // Some triggers become solids and some solids move to layer 10.
        for (auto& [id, e] : entries) {
            if (Uniform(rng, 0, 1) < 0.05f) e.trigger = !e.trigger;
            if (!e.trigger && Uniform(rng, 0, 1) < 0.2f) e.layer = 10;
            tree.SetSeen(id, SeenLayers::Of(e.layer, e.trigger));
        }
        ASSERT_TRUE(tree.IsConsistent());
    }
}

TEST(AabbTree, QueryStopsWhenTheVisitorSaysSo) {
    AabbTree tree;
    for (int i = 0; i < 100; ++i) tree.CreateProxy({glm::vec3(0), glm::vec3(1)}, i);
    int visits = 0;
    tree.Query({glm::vec3(0), glm::vec3(1)}, [&](AabbTree::ProxyId) { return ++visits < 3; });
    EXPECT_EQ(visits, 3);
    visits = 0;
    tree.Raycast(glm::vec3(-1, 0.5f, 0.5f), glm::vec3(1, 0, 0), 10, [&](AabbTree::ProxyId, float) {
        ++visits;
        // A negative return ends the walk at once, though 100 boxes lie on the ray.
        return -1.0f;
    });
    EXPECT_EQ(visits, 1);
}

} // namespace
} // namespace engine
