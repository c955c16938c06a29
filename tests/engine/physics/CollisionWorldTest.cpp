/*
 * Checks a collision world's raycasts, overlap pairs and closest points, first on small
 * hand-placed scenes with worked-out answers, then on seeded random scenes against a pass over all
 * proxies. The passes call the free Raycast and Overlap on the shapes the world stores, so they
 * check the world's searching, filtering and bookkeeping rather than the shape maths. Pair
 * reporting depends on state: each FindNewPairs call answers relative to the one before, so the
 * loops call it once per step and carry the last step's overlaps along. Where order matters too, a
 * map of queue places mirrors which proxy was added, moved or reflagged first since that call.
 */
#include "engine/physics/CollisionWorld.hpp"

#include "RandomShapes.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace engine {
namespace {

// An unturned box reaching `half` each way from its centre, so a default cube at x = 2 has its
// near face at x = 1.5.
OrientedBox Cube(glm::vec3 center, float half = 0.5f) {
    return {center, {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}, glm::vec3(half)};
}

// The last field is `enabled`, which this helper fixes to true. A test that needs a disabled proxy
// writes the four flags out.
ProxyFlags Flags(int layer, bool trigger, bool body = false) {
    return {layer, trigger, body, true};
}

// The cubes stand in a row on the x axis and the ray starts at the origin, so each expected
// distance is a cube's centre minus 0.5. Their user data is 1 to 4, which leaves 0 free to mean no
// hit.
TEST(CollisionWorldRaycast, FiltersByLayerMaskAndTriggers) {
    CollisionWorld world;
    world.Add(Cube({2, 0, 0}), Flags(3, true), 1);
    world.Add(Cube({4, 0, 0}), Flags(5, false), 2);
    world.Add(Cube({6, 0, 0}), Flags(3, false), 3);
    // The nearest cube of the row, with its face at 0.8. It is solid and on layer 3, so if
    // `enabled` were ignored it would win the default case and even the one that reaches only 1.4.
    const auto disabled = world.Add(Cube({1, 0, 0}, 0.2f), Flags(3, false), 4);
    world.SetFlags(disabled, {3, false, false, false});

    struct Case {
        const char* name;
        QueryFilter filter;
        float maxDistance;
        std::uint64_t expected; // 0: no hit
        float distance;
    };
    // Each filter moves the answer along the row. Without triggers the cube at 2 drops out and the
    // one at 4 answers at 3.5; with layer 3 alone as well, that one drops out too and the cube at
    // 6 answers at 5.5.
    const Case cases[] = {
        {"the default sees everything", {}, 100, 1, 1.5f},
        {"no triggers", {.triggers = false}, 100, 2, 3.5f},
        {"layer 3", {.layerMask = 1u << 3}, 100, 1, 1.5f},
        {"layer 3, no triggers", {1u << 3, false}, 100, 3, 5.5f},
        {"layers 3 and 5, no triggers", {(1u << 3) | (1u << 5), false}, 100, 2, 3.5f},
        {"an empty layer", {.layerMask = 1u << 7}, 100, 0, 0},
        {"no layer", {.layerMask = 0}, 100, 0, 0},
        {"out of reach", {}, 1.4f, 0, 0},
        {"unbounded", {.triggers = false}, std::numeric_limits<float>::infinity(), 2, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction is scaled: distances are along its unit vector.
        const auto hit = world.Raycast({0, 0, 0}, {3, 0, 0}, c.maxDistance, c.filter);
        ASSERT_EQ(hit.has_value(), c.expected != 0);
        if (!hit) continue;
        EXPECT_EQ(hit->userData, c.expected);
        EXPECT_EQ(world.UserData(hit->proxy), c.expected);
        EXPECT_FLOAT_EQ(hit->distance, c.distance);
        // The ray leaves the origin along +x, so the hit point's x and the distance are the same
        // number. This would fail if distances were counted in lengths of the given direction.
        EXPECT_FLOAT_EQ(hit->point.x, c.distance);
        EXPECT_EQ(hit->collider, nullptr);
    }
    // A zero direction has no unit vector, so the answer must be a plain miss and not a hit made
    // of NaNs.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100));
}

// In the default mode a ray that starts inside a shape hits it at once: the cube reaches 2 each
// way around the origin, so the hit is the ray's own start at distance 0, not the far face at x =
// 2. The comparisons are exact because nothing needs rounding here.
TEST(CollisionWorldRaycast, StartingInsideHitsAtDistanceZero) {
    CollisionWorld world;
    world.Add(Cube({0, 0, 0}, 2), Flags(0, false), 1);
    world.Add(Sphere{{1, 0, 0}, 0.3f}, Flags(0, false), 2);
    const auto hit = world.Raycast({0, 0.5f, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userData, 1u);
    EXPECT_EQ(hit->distance, 0);
    EXPECT_EQ(hit->point, glm::vec3(0, 0.5f, 0));
}

// What the game's downward rays meet: a ground slab with its top face at 0 and a floor below it.
TEST(CollisionWorldRaycast, SeeingPastTheOriginSkipsOnlyAShapeThatHoldsItStrictly) {
    CollisionWorld world;
    const OrientedBox ground{
        {0, -0.5f, 0}, {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}, {4, 0.5f, 10}};
    // Spans x from -4 to 4, y from -1 to 0 and z from -10 to 10. The edge cases start at x = 4.
    world.Add(ground, Flags(0, false), 1);
    world.Add(Cube({0, -3, 0}), Flags(0, false), 2); // top at -2.5
    // Its lowest point is at y = 2, which gives upward rays from the slab something to reach at
    // distance 2.
    world.Add(Sphere{{0, 3, 0}, 1}, Flags(0, false), 3);

    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        std::uint64_t expected; // 0: no hit
        float distance;
    };
    // A start on the surface counts as a hit at 0 only if the ray goes into the shape; running
    // along a face or down a side does not. A start strictly inside passes the shape over: from y
    // = -0.5 downward the slab is skipped and the lower cube's top is met at 2.5 - 0.5 = 2.
    const Case cases[] = {
        {"on the top face, down", {1, 0, 2}, {0, -1, 0}, 1, 0},
        {"on the top face, slanting in", {1, 0, 2}, {0.6f, -0.8f, 0}, 1, 0},
        {"on the top face, up", {0, 0, 0}, {0, 1, 0}, 3, 2},
        {"on the top face, along it", {1, 0, 2}, {1, 0, 0}, 0, 0},
        {"on the top edge, down the side", {4, 0, 2}, {0, -1, 0}, 0, 0},
        {"on the top edge, down and in", {4, 0, 2}, {-0.6f, -0.8f, 0}, 1, 0},
        {"in the slab, down", {0, -0.5f, 0}, {0, -1, 0}, 2, 2},
        {"just inside the top face, up", {0, -1e-3f, 0}, {0, 1, 0}, 3, 2.001f},
        {"on the sphere's bottom, up into it", {0, 2, 0}, {0, 1, 0}, 3, 0},
        {"on the sphere's bottom, down", {0, 2, 0}, {0, -1, 0}, 1, 2},
        {"on the sphere's side, along it", {1, 3, 0}, {0, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty filter lets everything through, so a miss in this table comes from the start
        // rule or from the geometry, never from filtering.
        const auto hit =
            world.Raycast(c.origin, c.direction, 10, {}, CollisionWorld::RayFromInside::SeesPast);
        ASSERT_EQ(hit.has_value(), c.expected != 0);
        if (!hit) continue;
        EXPECT_EQ(hit->userData, c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
    }
}

// On random turned, scaled and mirrored shapes: from a point of the surface a ray that points into the
// shape hits it at distance 0 and one that points away misses; from a point just inside, every ray misses.
TEST(CollisionWorldRaycast, SeeingPastTheOriginAgreesOnEveryPosedSurface) {
    // The seed is fixed, so a failing case number names the same shape on the next run with the
    // same library. Adding or reordering draws changes every case after it.
    std::mt19937 rng(13);
    const auto unit = [&] {
        return glm::normalize(
            glm::vec3(test::Uniform(rng, -1, 1), test::Uniform(rng, -1, 1), test::Uniform(rng, -1, 1)));
    };
    // The cast relies on the three shape types having the values 0 to 2; 600 rounds give each of
    // them 200 cases.
    for (int i = 0; i < 600; ++i) {
        const auto type = static_cast<ShapeType>(i % 3);
        SCOPED_TRACE("case " + std::to_string(i) + " type " + std::to_string(i % 3));
        const WorldShape shape = PoseShape(test::RandomLocalShape(rng, type), test::RandomPose(rng, 40));
        // A surface point away from edges, and the outward normal there.
        glm::vec3 point, normal;
        if (const auto* box = std::get_if<OrientedBox>(&shape)) {
            const int face = static_cast<int>(rng() % 3);
            const float side = rng() % 2 ? 1.0f : -1.0f;
            // Starts at the centre of the chosen face; the loop below then slides the point along
            // the two other axes.
            point = box->center + box->axes[face] * (side * box->halfExtents[face]);
            for (int k = 1; k < 3; ++k) {
                const int other = (face + k) % 3;
                // At most 0.9 of the half extent, so the point keeps clear of the edges, where two
                // faces meet and no single normal would say which rays point inwards.
                point += box->axes[other] * (test::Uniform(rng, -0.9f, 0.9f) * box->halfExtents[other]);
            }
            normal = box->axes[face] * side;
        } else if (const auto* sphere = std::get_if<Sphere>(&shape)) {
            normal = unit();
            point = sphere->center + normal * sphere->radius;
        } else {
            const auto& capsule = std::get<Capsule>(shape);
            const glm::vec3 core = glm::mix(capsule.a, capsule.b, test::Uniform(rng, 0, 1));
            const glm::vec3 axis = capsule.b - capsule.a;
            normal = unit();
            // Taking out the part of the normal along the axis puts the point on the capsule's
            // straight side. When both ends coincide there is no axis to divide by, and the
            // capsule is a sphere on which any unit normal will do.
            if (glm::dot(axis, axis) > 0)
                normal = glm::normalize(normal - axis * glm::dot(normal, axis) / glm::dot(axis, axis));
            point = core + normal * capsule.radius;
        }
        // A direction at least 10 degrees off the surface, on the given side.
        const auto aimed = [&](float side) {
            // Directions too close to the surface are drawn again; one on the wrong side is simply
            // turned round. With side = -1 and a direction whose dot with the normal is 0.5,
            // `along` is -0.5, so the negated direction comes back, which points into the shape.
            // The bound 0.18 is the sine of a little over 10 degrees.
            for (;;) {
                const glm::vec3 d = unit();
                const float along = glm::dot(d, normal) * side;
                if (along > 0.18f) return d;
                if (along < -0.18f) return -d;
            }
        };
        CollisionWorld world;
        world.Add(shape, Flags(0, false), 1);
        const glm::vec3 into = aimed(-1);
        const auto in = world.Raycast(point, into, 10, {}, CollisionWorld::RayFromInside::SeesPast);
        ASSERT_TRUE(in);
        // The computed point may lie a rounding error to either side of the true surface, so the
        // distance is near 0 rather than equal to it.
        EXPECT_NEAR(in->distance, 0, 1e-4f);
        // The shape's own raycast must agree from the same point, so a hit at 0 is not something
        // only the see-past mode produces.
        const auto plain = Raycast(shape, point, into, 10);
        ASSERT_TRUE(plain);
        EXPECT_NEAR(plain->distance, 0, 1e-4f);
        EXPECT_FALSE(world.Raycast(point, aimed(1), 10, {}, CollisionWorld::RayFromInside::SeesPast));
        // Far enough in to outweigh rounding, so the shape strictly holds the start. It is the
        // only shape in the world, so seeing past it leaves nothing to hit in either direction.
        const glm::vec3 inside = point - normal * 0.01f;
        EXPECT_FALSE(world.Raycast(inside, aimed(-1), 10, {}, CollisionWorld::RayFromInside::SeesPast));
        EXPECT_FALSE(world.Raycast(inside, aimed(1), 10, {}, CollisionWorld::RayFromInside::SeesPast));
    }
}

TEST(CollisionWorldRaycast, MatchesTheNearestHitOverAllShapes) {
    std::mt19937 rng(5);
    CollisionWorld world;
    std::vector<CollisionWorld::ProxyId> ids;
    // Layers 0 to 3 in turn, and every third shape a trigger, so the masks and the trigger switch
    // below each leave out some shapes and keep others.
    for (int i = 0; i < 400; ++i) {
        const auto type = test::RandomType(rng);
        ids.push_back(world.Add(PoseShape(test::RandomLocalShape(rng, type), test::RandomPose(rng, 12)),
                                Flags(i % 4, i % 3 == 0), i));
    }
    for (int r = 0; r < 2000; ++r) {
        const glm::vec3 o(test::Uniform(rng, -14, 14), test::Uniform(rng, -14, 14),
                          test::Uniform(rng, -14, 14));
        const glm::vec3 d = glm::normalize(
            glm::vec3(test::Uniform(rng, -1, 1), test::Uniform(rng, -1, 1), test::Uniform(rng, -1, 1)));
        // Even rays see layers 0 and 2 only, and every third ray skips triggers. The periods 2 and
        // 3 differ, so all four combinations come up.
        const std::uint32_t mask = r % 2 ? kAllLayers : 0b0101u;
        const bool triggers = r % 3 != 0;
        std::optional<float> nearest;
        for (const auto id : ids) {
            const ProxyFlags& f = world.Flags(id);
            // Repeats the world's filter by hand. There is no check of `enabled` because every
            // proxy here was added enabled.
            if ((f.trigger && !triggers) || !(mask & (1u << f.layer))) continue;
            if (auto hit = Raycast(world.Shape(id), o, d, 20); hit && (!nearest || hit->distance < *nearest))
                nearest = hit->distance;
        }
        const auto hit = world.Raycast(o, d, 20, {mask, triggers});
        ASSERT_EQ(hit.has_value(), nearest.has_value()) << r;
        if (!hit) continue;
        // The world normalises the direction again; a last-bit change moves a grazing hit a little.
        EXPECT_NEAR(hit->distance, *nearest, 1e-3f) << r;
        // Casts at the reported proxy alone: this catches a hit that pairs the right distance with
        // the wrong proxy.
        EXPECT_NEAR(Raycast(world.Shape(hit->proxy), o, d, 20)->distance, hit->distance, 1e-3f) << r;
    }
}

// A point inside the sphere comes back unchanged instead of being pushed out to the surface; one
// outside lands on the surface, here from z = 3 to z = 1.
TEST(CollisionWorld, ClosestPointUsesTheProxyShape) {
    CollisionWorld world;
    const auto id = world.Add(Sphere{{0, 0, 0}, 1}, {}, 0);
    EXPECT_EQ(world.ClosestPoint(id, {0.2f, 0.1f, 0}), glm::vec3(0.2f, 0.1f, 0));
    const glm::vec3 outside = world.ClosestPoint(id, {0, 0, 3});
    EXPECT_FLOAT_EQ(outside.z, 1);
}

// A body trigger moved across a box, frame by frame.
class PairReporting : public ::testing::Test {
protected:
    // One frame: it places the probe and then asks for new pairs, which also uses them up. The
    // sphere and the wall's cube each reach 0.5 along x, so they overlap when the probe is within
    // 1 of the wall.
    std::vector<CollisionWorld::Pair> MoveProbeTo(float x) {
        world.SetShape(probe, Sphere{{x, 0, 0}, 0.5f});
        return world.FindNewPairs();
    }
    // Must stay declared above the two ids, whose initialisers add to it; members are initialised
    // in order of declaration. The wall is added before the probe, and the expected pair below
    // names it first.
    CollisionWorld world;
    CollisionWorld::ProxyId wall = world.Add(Cube({0, 0, 0}), Flags(0, false), 10);
    CollisionWorld::ProxyId probe = world.Add(Sphere{{-5, 0, 0}, 0.5f}, Flags(0, true, true), 20);
};

// The probe's stops are chosen around the touching distance of 1: -1.1 is apart, -0.9, -0.2 and
// 0.3 overlap, 1.2 is apart again and 0.8 is a second meeting.
TEST_F(PairReporting, ReportsOnceWhileOverlappingAndAgainOnlyAfterSeparating) {
    EXPECT_TRUE(world.FindNewPairs().empty());
    EXPECT_TRUE(MoveProbeTo(-1.1f).empty());
    const auto begun = MoveProbeTo(-0.9f);
    ASSERT_EQ(begun.size(), 1u);
    // The user data must come in the same order as the ids, so that 10 belongs to the wall and 20
    // to the probe.
    EXPECT_EQ(begun[0], (CollisionWorld::Pair{wall, probe, 10, 20}));
    EXPECT_TRUE(world.IsOverlapping(wall, probe));
    EXPECT_TRUE(MoveProbeTo(-0.2f).empty());
    EXPECT_TRUE(MoveProbeTo(0.3f).empty());
    // The end of an overlap is not reported; only IsOverlapping shows it.
    EXPECT_TRUE(MoveProbeTo(1.2f).empty());
    EXPECT_FALSE(world.IsOverlapping(wall, probe));
    EXPECT_EQ(MoveProbeTo(0.8f).size(), 1u);
    // Moving the wall, not the probe, counts the same.
    world.SetShape(wall, Cube({5, 0, 0}));
    // This call is what records the separation. Without it the pair would overlap at two calls in
    // a row and the wall's return would not count as new.
    EXPECT_TRUE(world.FindNewPairs().empty());
    world.SetShape(wall, Cube({1, 0, 0}));
    EXPECT_EQ(world.FindNewPairs().size(), 1u);
}

TEST_F(PairReporting, DisablingOrRemovingEndsAPairSilently) {
    // Only sets up the overlap; the pair it reports is used up here so that later calls start from
    // a known state.
    MoveProbeTo(0);
    world.SetFlags(wall, {0, false, false, false});
    EXPECT_TRUE(world.FindNewPairs().empty());
    EXPECT_FALSE(world.IsOverlapping(wall, probe));
    world.SetFlags(wall, Flags(0, false));
    // Nothing has moved since the wall was disabled, so enabling it is enough to report the pair
    // again.
    EXPECT_EQ(world.FindNewPairs().size(), 1u);

    world.Remove(wall);
    EXPECT_TRUE(world.FindNewPairs().empty());
    const auto again = world.Add(Cube({0, 0, 0}), Flags(0, false), 11);
    const auto pairs = world.FindNewPairs();
    ASSERT_EQ(pairs.size(), 1u);
    // The new wall's id may sort on either side of the probe's, so the check takes the sum, 11 +
    // 20, which holds in both orders. The 11 also shows that the removed wall's 10 is gone.
    EXPECT_EQ(pairs[0].userDataA + pairs[0].userDataB, 31u);
    EXPECT_TRUE(world.IsOverlapping(again, probe));
}

// A pair needs a trigger on at least one side and a body on at least one side; the two may be the
// same proxy or different ones.
TEST_F(PairReporting, NeedsATriggerAndABody) {
    struct Case {
        const char* name;
        ProxyFlags wallFlags, probeFlags;
        bool reported;
    };
    const Case cases[] = {
        {"body trigger and a plain collider", Flags(0, false), Flags(0, true, true), true},
        {"trigger and a body", Flags(0, true), Flags(0, false, true), true},
        {"two bodies, no trigger", Flags(0, false, true), Flags(0, false, true), false},
        {"two triggers, no body", Flags(0, true), Flags(0, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the probe away under the previous case's flags and uses up that frame, so no
        // overlap is carried into the next case.
        MoveProbeTo(-5);
        world.SetFlags(wall, c.wallFlags);
        world.SetFlags(probe, c.probeFlags);
        EXPECT_EQ(MoveProbeTo(0).size(), c.reported ? 1u : 0u);
    }
    // Losing the trigger while overlapping ends the pair; regaining it reports anew.
    world.SetFlags(probe, Flags(0, false, true));
    world.SetFlags(wall, Flags(0, false));
    EXPECT_TRUE(world.FindNewPairs().empty());
    EXPECT_FALSE(world.IsOverlapping(wall, probe));
    // Neither shape moves here; the change of flags alone must make the pair count as new.
    world.SetFlags(probe, Flags(0, true, true));
    EXPECT_EQ(world.FindNewPairs().size(), 1u);
}

// Removes `count` entries of `objects` picked at random, each through remove(entry), adding one for each.
template <class Map, class Remove, class Add>
void ReplaceAtRandom(std::mt19937& rng, Map& objects, int count, Remove remove, Add add) {
    // The map must not be empty, or the range for the pick would end at -1. Its size is the same
    // at the start of every round, since `add` is expected to insert one entry.
    for (int k = 0; k < count; ++k) {
        auto it =
            std::next(objects.begin(), std::uniform_int_distribution<int>(0, int(objects.size()) - 1)(rng));
        // The order matters. `remove` reads the entry, so it runs before the erase; `add` runs
        // after it, because the world may hand out the freed id again, and in a map keyed by id a
        // new entry written first would then be the one erased.
        remove(*it);
        objects.erase(it);
        add();
    }
}

// Random shapes moving, jumping, changing flags, coming and going: each call reports exactly the pairs that a
// pass over all pairs finds overlapping now and not at the last call.
TEST(CollisionWorld, NewPairsMatchABruteForcePassOverRandomMotion) {
    std::mt19937 rng(9);
    CollisionWorld world(0.3f);
    struct Object {
        LocalShape local;
        Pose pose;
        CollisionWorld::ProxyId id;
    };
    std::map<std::uint64_t, Object> objects; // by serial, which a reused proxy id does not share
    std::uint64_t serial = 0;
    const auto randomFlags = [&] {
        // The draws inside the braces run left to right, so the random sequence is well defined.
        // About half the proxies are triggers, three in ten are bodies and one in twenty is
        // disabled.
        return ProxyFlags{0, test::Uniform(rng, 0, 1) < 0.5f, test::Uniform(rng, 0, 1) < 0.3f,
                          test::Uniform(rng, 0, 1) < 0.95f};
    };
    const auto add = [&] {
        Object o{test::RandomLocalShape(rng, test::RandomType(rng)), test::RandomPose(rng, 6), -1};
        // The serial goes in as the user data, so a reported pair can be traced back to its
        // objects even after an id has passed to another object. The -1 above only holds the place
        // until this id arrives.
        o.id = world.Add(PoseShape(o.local, o.pose), randomFlags(), serial);
        objects[serial++] = o;
    };
    // The reference answer. The map is sorted by serial and j runs after i, so each pair is stored
    // once with the lower serial first, ready to be compared with `before` and `found`.
    const auto overlapping = [&] {
        std::set<std::pair<std::uint64_t, std::uint64_t>> pairs;
        for (auto i = objects.begin(); i != objects.end(); ++i) {
            for (auto j = std::next(i); j != objects.end(); ++j) {
                const ProxyFlags &f = world.Flags(i->second.id), &g = world.Flags(j->second.id);
                if (!f.enabled || !g.enabled || !(f.body || g.body) || !(f.trigger || g.trigger)) continue;
                if (Overlap(world.Shape(i->second.id), world.Shape(j->second.id)))
                    pairs.insert({i->first, j->first});
            }
        }
        return pairs;
    };

    for (int i = 0; i < 150; ++i) add();
    std::set<std::pair<std::uint64_t, std::uint64_t>> before;
    int reported = 0;
    for (int frame = 0; frame < 60; ++frame) {
        for (auto& [key, o] : objects) {
            if (test::Uniform(rng, 0, 1) < 0.3f) {
                o.pose.position += glm::vec3(test::Uniform(rng, -0.4f, 0.4f), test::Uniform(rng, -0.4f, 0.4f),
                                             test::Uniform(rng, -0.4f, 0.4f));
                // Adds a tenth of a randomly turned copy to the current rotation and normalises
                // the sum, which turns the shape a little instead of throwing it to a new
                // orientation.
                o.pose.rotation =
                    glm::normalize(o.pose.rotation * test::RandomRotation(rng) * 0.1f + o.pose.rotation);
                world.SetShape(o.id, PoseShape(o.local, o.pose));
            } else if (test::Uniform(rng, 0, 1) < 0.03f) {
                // A jump anywhere: placed, not moved.
                o.pose = test::RandomPose(rng, 6);
                world.SetShape(o.id, PoseShape(o.local, o.pose));
            }
            if (test::Uniform(rng, 0, 1) < 0.03f) world.SetFlags(o.id, randomFlags());
        }
        ReplaceAtRandom(
            rng, objects, 3, [&](const auto& entry) { world.Remove(entry.second.id); }, add);

        const auto now = overlapping();
        std::set<std::pair<std::uint64_t, std::uint64_t>> expected, found;
        // A pair counts as new only against the previous step. One that ended and began again
        // between two calls is therefore not expected.
        for (const auto& p : now)
            if (!before.count(p)) expected.insert(p);
        for (const auto& pair : world.FindNewPairs()) {
            EXPECT_LT(pair.a, pair.b);
            // Ordered by serial here, since with reused ids the lower proxy id may belong to the
            // later object. A failed insert means that the same pair came twice in one call.
            EXPECT_TRUE(found.insert(std::minmax(pair.userDataA, pair.userDataB)).second) << "reported twice";
        }
        ASSERT_EQ(found, expected) << "frame " << frame;
        for (const auto& [a, b] : now) EXPECT_TRUE(world.IsOverlapping(objects[a].id, objects[b].id));
        // Counts the pairs that overlap now, not just the new ones, so a pair that ended without
        // being dropped shows up here.
        EXPECT_EQ(world.PairCount(), int(now.size()));
        reported += int(found.size());
        before = now;
    }
    // Guards against a run in which hardly anything meets and empty sets agree with empty sets.
    EXPECT_GT(reported, 100);
}

namespace order {

// The nearest hit by brute force over every enabled proxy, as CollisionWorld::Raycast defines it: of hits at
// one distance, the lowest id.
std::optional<RaycastHit> NearestHit(const CollisionWorld& world,
                                     const std::vector<CollisionWorld::ProxyId>& ids, const glm::vec3& origin,
                                     const glm::vec3& direction, float maxDistance, std::uint32_t mask,
                                     bool triggers, bool fromInside) {
    // The world's own unit vector, to the last bit.
    const glm::vec3 unit = direction / std::sqrt(glm::dot(direction, direction));
    std::optional<RaycastHit> best;
    for (const auto id : ids) {
        const ProxyFlags& f = world.Flags(id);
        if (!f.enabled || (f.trigger && !triggers) || !(mask & (1u << f.layer))) continue;
        const auto hit = Raycast(world.Shape(id), origin, unit, maxDistance);
        // When starts inside are seen past, a hit at distance 0 still counts if the ray enters the
        // shape from its surface.
        if (!hit || (!fromInside && hit->distance <= 0 && !EntersFromSurface(world.Shape(id), origin, unit)))
            continue;
        // On equal distances the lower id wins whatever the order of `ids`, so callers may pass
        // the ids in any order.
        if (!best || hit->distance < best->distance || (hit->distance == best->distance && id < best->proxy))
            best = RaycastHit{hit->point, hit->distance, id, world.UserData(id)};
    }
    return best;
}

// New pairs in the order FindNewPairs promises: by the queue place of the first of the two to be queued
// since the last call, then by the other's id.
std::vector<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>>
InQueueOrder(std::vector<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> pairs,
             const std::map<CollisionWorld::ProxyId, int>& place) {
    // A proxy that was not queued gets the largest int, so in any pair the queued one decides the
    // place.
    const auto at = [&](CollisionWorld::ProxyId id) {
        const auto it = place.find(id);
        return it == place.end() ? std::numeric_limits<int>::max() : it->second;
    };
    // With places {6: 0, 7: 1}, the pair (2, 6) has the key (0, 2), (6, 7) has (0, 7) and (3, 7)
    // has (1, 3), so they come out in that order. As long as each pair has a queued member no two
    // pairs share a key, and an unstable sort gives one fixed result.
    const auto key = [&](const std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>& p) {
        const bool firstA = at(p.first) < at(p.second);
        return std::pair{std::min(at(p.first), at(p.second)), firstA ? p.second : p.first};
    };
    std::sort(pairs.begin(), pairs.end(), [&](const auto& x, const auto& y) { return key(x) < key(y); });
    return pairs;
}

} // namespace order

// The same scene added in other orders, beside filler that reshapes the trees, with the still proxies
// settled or not and the two movers moved in either order: the pairs come out by the movers' order and the
// others' ids, and a ray meeting five cubes at one distance gets the lowest id.
TEST(CollisionWorld, PairOrderAndRayTiesFollowTheProxiesWhateverTheTreesLookLike) {
    // Objects 0-4: cubes in one place; 5: a cube above them; 6 and 7 (A and B): body triggers that move in,
    // A onto the five cubes and B, B onto A and cube 5.
    const std::vector<WorldShape> placed = {Cube({0, 0, 0}),
                                            Cube({0, 0, 0}),
                                            Cube({0, 0, 0}),
                                            Cube({0, 0, 0}),
                                            Cube({0, 0, 0}),
                                            Cube({0, 2, 0}, 0.4f),
                                            Sphere{{0, 0.9f, 0}, 0.5f},
                                            Sphere{{0, 1.5f, 0}, 0.5f}};
    struct Case {
        const char* name;
        std::vector<int> addOrder;
        int filler;
        bool settleFirst;
        bool bMovesFirst;
    };
    const Case cases[] = {
        {"in order", {0, 1, 2, 3, 4, 5, 6, 7}, 0, false, false},
        {"reversed, B first", {7, 6, 5, 4, 3, 2, 1, 0}, 0, false, true},
        {"shuffled among filler", {3, 6, 0, 5, 1, 7, 4, 2}, 300, false, false},
        {"settled, reversed among filler, B first", {7, 6, 5, 4, 3, 2, 1, 0}, 300, true, true},
        {"settled, shuffled", {2, 4, 7, 1, 5, 0, 6, 3}, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionWorld world;
        // `id` is indexed by object number whatever the order of adding, while `all` lists every
        // proxy, filler included, as it was added.
        std::vector<CollisionWorld::ProxyId> all, id(placed.size());
        // Rows of twenty cubes, 1.5 apart and 1 wide, so they do not touch. They start at x = 40,
        // beyond the ray's end at x = 15, and are triggers without a body, so they add neither
        // hits nor pairs.
        const auto addFiller = [&](int n) {
            for (int i = 0; i < n; ++i)
                all.push_back(world.Add(Cube({40.0f + float(i % 20) * 1.5f, 0, float(i / 20) * 1.5f}, 0.5f),
                                        Flags(0, true), 1000 + all.size()));
        };
        addFiller(c.filler / 2);
        for (const int k : c.addOrder) {
            // The movers start far apart and away from everything.
            const WorldShape start =
                k >= 6 ? WorldShape(Sphere{{-30.0f - 5.0f * float(k), 0, 0}, 0.5f}) : placed[k];
            // Only the two movers are bodies. The five cubes lie on top of one another but cannot
            // pair among themselves, so every pair in this scene involves a mover.
            id[k] = world.Add(start, k >= 6 ? Flags(0, true, true) : Flags(0, true), k);
            all.push_back(id[k]);
        }
        addFiller(c.filler - c.filler / 2);
        // At least one call is needed to use up the queue places from adding; otherwise the movers
        // would not be first in the queue below. The longer run leaves the still proxies untouched
        // for 70 calls so that they settle.
        for (int frame = 0; frame < (c.settleFirst ? 70 : 1); ++frame) world.FindNewPairs();

        // The first five entries are the cubes that share one place. Their ids depend on the order
        // of adding, so the expected winner is looked up rather than fixed.
        const auto cubeWithLowestId = *std::min_element(id.begin(), id.begin() + 5);
        const auto hitBefore = world.Raycast({-5, 0, 0}, {1, 0, 0}, 20);
        ASSERT_TRUE(hitBefore);
        EXPECT_EQ(hitBefore->proxy, cubeWithLowestId);
        // From x = -5 to the face at x = -0.5. All the numbers are exact in floating point, so the
        // five cubes tie exactly.
        EXPECT_EQ(hitBefore->distance, 4.5f);

        const int first = c.bMovesFirst ? 7 : 6, second = c.bMovesFirst ? 6 : 7;
        world.SetShape(id[first], placed[first]);
        world.SetShape(id[second], placed[second]);
        std::vector<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> found, overlapping;
        for (const auto& p : world.FindNewPairs()) found.push_back({p.a, p.b});
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if ((all[i] == id[6] || all[i] == id[7] || all[j] == id[6] || all[j] == id[7]) &&
                    Overlap(world.Shape(all[i]), world.Shape(all[j])))
                    overlapping.push_back(std::minmax(all[i], all[j]));
        // Sphere A spans y from 0.4 to 1.4, so it cuts the cubes' top at 0.5 but stays below cube
        // 5, whose underside is at 1.6. Sphere B spans 1 to 2 and meets A and cube 5 but not the
        // five cubes. That makes 5 + 1 + 1.
        ASSERT_EQ(overlapping.size(), 7u); // A with the five cubes and B, B with cube 5
        EXPECT_EQ(found, order::InQueueOrder(overlapping, {{id[first], 0}, {id[second], 1}}));

        // The ray runs along y = 0 and A's lowest point is at 0.4, so the moves must not change
        // the answer.
        const auto hitAfter = world.Raycast({-5, 0, 0}, {1, 0, 0}, 20);
        ASSERT_TRUE(hitAfter);
        EXPECT_EQ(hitAfter->proxy, cubeWithLowestId);
    }
}

// A thousand shapes of every kind and flag, most of them still long enough to settle, the rest moving,
// jumping, changing flags, coming and going: every call's new pairs are those a pass over all pairs finds,
// in the promised order, and rays hit what a pass over all shapes hits, to the bit.
TEST(CollisionWorld, ABigMixedWorldAnswersAsBruteForceThroughChurn) {
    std::mt19937 rng(21);
    CollisionWorld world(0.2f);
    struct Object {
        LocalShape local;
        Pose pose;
    };
    // Keyed by proxy id, unlike the test above, because the promised order is given in ids. When
    // an id is reused, the new object takes over its entry.
    std::map<CollisionWorld::ProxyId, Object> objects;
    std::map<CollisionWorld::ProxyId, int> place; // queue places since the last FindNewPairs
    // emplace leaves an existing entry alone, so a proxy changed twice between calls keeps its
    // first place. The place is the number of proxies queued before it: 0, 1, 2 and so on.
    const auto queue = [&](CollisionWorld::ProxyId id) { place.emplace(id, int(place.size())); };
    const auto randomFlags = [&] {
        return ProxyFlags{std::uniform_int_distribution<int>(0, 3)(rng), test::Uniform(rng, 0, 1) < 0.5f,
                          test::Uniform(rng, 0, 1) < 0.3f, test::Uniform(rng, 0, 1) < 0.95f};
    };
    const auto add = [&] {
        Object o{test::RandomLocalShape(rng, test::RandomType(rng)), test::RandomPose(rng, 12)};
        const auto id = world.Add(PoseShape(o.local, o.pose), randomFlags(), rng());
        objects[id] = o;
        queue(id);
    };
    const auto ids = [&] {
        std::vector<CollisionWorld::ProxyId> out;
        for (const auto& [id, o] : objects) out.push_back(id);
        return out;
    };
    // With a thousand shapes there are about half a million pairs per step, so the flags and
    // bounding boxes weed out most of them before the exact test. Boxes that do not overlap cannot
    // hold overlapping shapes, so no pair is lost.
    const auto overlapping = [&] {
        std::vector<std::pair<CollisionWorld::ProxyId, Aabb>> boxes;
        for (const auto& [id, o] : objects)
            if (world.Flags(id).enabled) boxes.push_back({id, ComputeAabb(world.Shape(id))});
        std::set<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> pairs;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const auto a = boxes[i].first, b = boxes[j].first;
                const ProxyFlags &f = world.Flags(a), &g = world.Flags(b);
                if (!(f.body || g.body) || !(f.trigger || g.trigger) ||
                    !boxes[i].second.Overlaps(boxes[j].second))
                    continue;
                if (Overlap(world.Shape(a), world.Shape(b))) pairs.insert(std::minmax(a, b));
            }
        }
        return pairs;
    };

    for (int i = 0; i < 1000; ++i) add();
    std::set<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> before;
    int reported = 0, rayHits = 0;
    for (int frame = 0; frame < 120; ++frame) {
        for (auto& [id, o] : objects) {
            // One roll picks at most one change per step: a small move for 5 in 100 shapes, a jump
            // for 1 in 200 and new flags for 1 in 100. The rest stay still.
            const float roll = test::Uniform(rng, 0, 1);
            if (roll < 0.05f) {
                o.pose.position += glm::vec3(test::Uniform(rng, -0.3f, 0.3f), test::Uniform(rng, -0.3f, 0.3f),
                                             test::Uniform(rng, -0.3f, 0.3f));
                world.SetShape(id, PoseShape(o.local, o.pose));
                queue(id);
            } else if (roll < 0.055f) {
                o.pose = test::RandomPose(rng, 12); // placed, not moved
                world.SetShape(id, PoseShape(o.local, o.pose));
                queue(id);
            } else if (roll < 0.065f) {
                const ProxyFlags flags = randomFlags();
                // Compared before SetFlags, since afterwards the two would be equal. Setting the
                // same flags again must not give a proxy a place in the queue.
                if (!(flags == world.Flags(id))) queue(id);
                world.SetFlags(id, flags);
            }
        }
        ReplaceAtRandom(
            rng, objects, 4, [&](const auto& entry) { world.Remove(entry.first); }, add);

        const auto now = overlapping();
        std::vector<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> expected, found;
        for (const auto& p : now)
            if (!before.count(p)) expected.push_back(p);
        for (const auto& p : world.FindNewPairs()) found.push_back({p.a, p.b});
        // Compares lists, not sets, so a wrong order or a repeated pair fails as well. In the
        // first step the places are those of the thousand adds, in order.
        ASSERT_EQ(found, order::InQueueOrder(expected, place)) << "frame " << frame;
        EXPECT_EQ(world.PairCount(), int(now.size()));
        int enabled = 0;
        for (const auto& [id, o] : objects) enabled += world.Flags(id).enabled;
        // The world's count leaves disabled proxies out, so it is compared with the enabled ones
        // and not with the size of the map.
        EXPECT_EQ(world.ProxyCount(), enabled);
        reported += int(found.size());
        before = now;
        // FindNewPairs has used up the world's queue, so the mirror starts again from 0. Keeping
        // old places would rank the next step's proxies wrongly.
        place.clear();

        const auto all = ids();
        for (int r = 0; r < 40; ++r) {
            const glm::vec3 origin(test::Uniform(rng, -14, 14), test::Uniform(rng, -14, 14),
                                   test::Uniform(rng, -14, 14));
            const glm::vec3 direction(test::Uniform(rng, -1, 1), test::Uniform(rng, -1, 1),
                                      test::Uniform(rng, -1, 1));
            // Every third ray sees only layers 1 and 3. The trigger and inside switches change
            // with periods 4 and 5, so the settings mix in many ways.
            const std::uint32_t mask = r % 3 ? kAllLayers : 0b1010u;
            const bool triggers = r % 4 != 0, fromInside = r % 5 != 0;
            const auto want =
                order::NearestHit(world, all, origin, direction, 15, mask, triggers, fromInside);
            const auto hit = world.Raycast(origin, direction, 15, {mask, triggers},
                                           fromInside ? CollisionWorld::RayFromInside::Hits
                                                      : CollisionWorld::RayFromInside::SeesPast);
            ASSERT_EQ(hit.has_value(), want.has_value()) << "frame " << frame << " ray " << r;
            if (!hit) continue;
            ++rayHits;
            EXPECT_EQ(hit->proxy, want->proxy) << "frame " << frame << " ray " << r;
            // Exact equality is fair here because the reference scales the direction to unit
            // length as the world does and then runs the same shape test.
            EXPECT_EQ(hit->distance, want->distance) << "frame " << frame << " ray " << r;
            EXPECT_EQ(hit->userData, want->userData);
        }
    }
    // Enough happened for the comparison to mean something.
    EXPECT_GT(reported, 300);
    EXPECT_GT(rayHits, 1000);
}

// A long snake of body triggers running down a weaving track over a ground slab, among still solid
// obstacles and still trigger gates, from a standstill (every part leaving its first box at once), then
// jumping together to a new spot: each step's new pairs are those a pass over all pairs finds, in the
// promised order, and a downward ray from every part (a shadow's, skipping triggers; the head's, seeing
// them) hits what a pass over all shapes hits, to the bit.
TEST(CollisionWorld, ASnakeMovingTogetherAnswersAsBruteForce) {
    constexpr int kParts = 200;
    std::mt19937 rng(31);
    CollisionWorld world;
    std::vector<CollisionWorld::ProxyId> all, parts;
    const OrientedBox ground{
        {0, -0.5f, -100}, {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}, {6, 0.5f, 200}};
    // Its top is at y = 0 and it spans x from -6 to 6 and z from -300 to 100, which holds the
    // whole track, before and after the jump.
    all.push_back(world.Add(ground, Flags(0, false), 0));
    for (int i = 0; i < 120; ++i) {
        const glm::vec3 at(test::Uniform(rng, -4, 4), 0.5f, test::Uniform(rng, -280, 90));
        // Every third object is a trigger box on layer 2, the rest solid spheres on layer 0. None
        // is a body, so they form pairs only with the snake.
        const bool gate = i % 3 == 0;
        all.push_back(world.Add(gate ? WorldShape(Cube(at, 0.6f)) : WorldShape(Sphere{at, 0.4f}),
                                Flags(gate ? 2 : 0, gate), 1 + all.size()));
    }
    // Parts follow 0.8 apart in z, and the weave adds up to about 0.48 in x. Neighbours' centres
    // are therefore 0.8 to 0.93 apart, to either side of the 0.9 at which they touch, so these
    // pairs come and go as the snake runs.
    const auto partAt = [](float travelled, int part) {
        const float s = travelled - 0.8f * float(part);
        return Sphere{{2.0f * std::sin(0.3f * s), 0.45f, s}, 0.45f};
    };
    for (int i = 0; i < kParts; ++i) {
        parts.push_back(world.Add(partAt(0, i), Flags(10, true, true), 1000 + i));
        all.push_back(parts.back());
    }
    std::set<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> before;
    int reported = 0, shadowHits = 0, headHits = 0;
    for (int frame = 0; frame < 160; ++frame) {
        // Standing for the first steps, so the still proxies settle; a jump of the whole snake at 100.
        const float travelled = frame < 40 ? 0.0f : 0.15f * float(frame - 40) + (frame >= 100 ? 30.0f : 0.0f);
        std::map<CollisionWorld::ProxyId, int> place; // queue places: the adds', at the first step
        if (frame == 0)
            for (const auto id : all) place.emplace(id, int(place.size()));
        for (int i = 0; i < kParts; ++i) {
            const Sphere s = partAt(travelled, i);
            // While the snake stands, nothing is set and nothing queued, so the parts count as
            // still too. In the first step each part thus keeps the place it got when it was
            // added.
            if (world.Shape(parts[i]) == WorldShape(s)) continue;
            world.SetShape(parts[i], s);
            place.emplace(parts[i], int(place.size()));
        }
        std::set<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> now;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                // No check of `enabled` is needed, since every proxy here was added enabled.
                const ProxyFlags &f = world.Flags(all[i]), &g = world.Flags(all[j]);
                if ((f.body || g.body) && (f.trigger || g.trigger) &&
                    Overlap(world.Shape(all[i]), world.Shape(all[j])))
                    now.insert(std::minmax(all[i], all[j]));
            }
        std::vector<std::pair<CollisionWorld::ProxyId, CollisionWorld::ProxyId>> expected, found;
        for (const auto& p : now)
            if (!before.count(p)) expected.push_back(p);
        for (const auto& p : world.FindNewPairs()) found.push_back({p.a, p.b});
        ASSERT_EQ(found, order::InQueueOrder(expected, place)) << "frame " << frame;
        reported += int(found.size());
        before = now;

        for (int i = 0; i < kParts; ++i) {
            // 0.05 above the top of the part, whose radius is 0.45, so the ray starts outside its
            // own part.
            const glm::vec3 top = partAt(travelled, i).center + glm::vec3(0, 0.5f, 0);
            // The first filter looks through the snake and the gates to the ground or an obstacle.
            // The second sees triggers as well, so the part below the start can answer.
            for (const QueryFilter filter : {QueryFilter{.triggers = false}, QueryFilter{}}) {
                const auto want = order::NearestHit(world, all, top, {0, -1, 0}, 30, filter.layerMask,
                                                    filter.triggers, false);
                const auto hit =
                    world.Raycast(top, {0, -1, 0}, 30, filter, CollisionWorld::RayFromInside::SeesPast);
                ASSERT_EQ(hit.has_value(), want.has_value()) << "frame " << frame << " part " << i;
                if (!hit) continue;
                EXPECT_EQ(hit->proxy, want->proxy) << "frame " << frame << " part " << i;
                EXPECT_EQ(hit->distance, want->distance) << "frame " << frame << " part " << i;
                (filter.triggers ? headHits : shadowHits) += 1;
            }
        }
    }
    EXPECT_GT(reported, 100);
    // 160 steps with 200 rays each make 32000 hits. The count can be exact because the track,
    // which weaves 2 to either side, never leaves the slab.
    EXPECT_EQ(shadowHits, 160 * kParts) << "every shadow finds the ground or an obstacle";
    EXPECT_GT(headHits, 0);
}

} // namespace
} // namespace engine
