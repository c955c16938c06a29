/*
 * Checks the pose step and the shape queries against numbers worked out by hand. PoseShape turns a
 * local shape and a pose into a world shape, a variant of box, sphere or capsule; the closest
 * point, raycast, bounds and overlap tests run on such shapes, some posed and some written out
 * directly. The constant shapes kBox, kSphere and kCapsule are shared by several tests, so moving
 * one shifts the expected values in each table that uses it.
 */
#include "engine/physics/ShapeQueries.hpp"
#include "engine/physics/WorldShape.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

// The tolerance is absolute and applies to each component on its own. EXPECT rather than ASSERT
// lets one failure report all three components.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// angleAxis takes the axis as given, so callers must pass one of unit length.
glm::quat AxisAngle(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

// The centre is scaled first, then turned, then moved by the position; any other order lands
// elsewhere.
TEST(PoseShape, BoxScalesEachAxisAndMirroredScaleMovesItsCentre) {
    LocalShape local{ShapeType::Box, {1, 1, 1}, {2, 4, 6}};
    const Pose pose{{1, 2, 3}, AxisAngle(90, {0, 0, 1}), {1, -2, 0.5f}};
    const auto box = std::get<OrientedBox>(PoseShape(local, pose));
    // Scaled centre (1, -2, 0.5) turned 90 degrees about Z is (2, 1, 0.5).
    ExpectVec(box.center, {3, 3, 3.5f});
    // Each is half the size times the magnitude of the scale: 2/2*1, 4/2*2 and 6/2*0.5. The sign
    // of the mirrored -2 must not reach the extents.
    ExpectVec(box.halfExtents, {1, 4, 1.5f});
    // The axes are the unit axes turned by the rotation alone. Y goes to -X because of the 90
    // degree turn; the mirroring does not flip it back.
    ExpectVec(box.axes[0], {0, 1, 0});
    ExpectVec(box.axes[1], {-1, 0, 0});
    ExpectVec(box.axes[2], {0, 0, 1});
}

// A sphere can't become an ellipsoid, so the largest magnitude wins: 0.5 * |-3| = 1.5. The local
// centre is the origin, which leaves the world centre at the pose's position.
TEST(PoseShape, SphereRadiusTakesTheLargestScaleMagnitude) {
    const LocalShape local{ShapeType::Sphere, {0, 0, 0}, {1, 1, 1}, 0.5f};
    const auto sphere = std::get<Sphere>(PoseShape(local, Pose{{4, 0, 0}, {1, 0, 0, 0}, {1, -3, 2}}));
    ExpectVec(sphere.center, {4, 0, 0});
    EXPECT_FLOAT_EQ(sphere.radius, 1.5f);
}

// The radius takes the larger scale magnitude of the two axes across the capsule, and the full
// height, caps included, takes the one along it.
TEST(PoseShape, CapsuleRadiusScalesAcrossItsAxisAndHeightAlongIt) {
    struct Case {
        int axis;
        glm::vec3 scale;
        float radius, height;
        float expectedRadius, expectedHalfSegment;
    };
    // The half segment is half the scaled height less the scaled radius, and never below zero. In
    // the first case the radius is 0.5 * max(2, 1) = 1 and the height 2 * 3 = 6, so 6/2 - 1 = 2.
    const Case cases[] = {
        {1, {2, 3, 1}, 0.5f, 2, 1, 2},         // height 6, radius 1
        {1, {1, 1, 4}, 0.5f, 2, 2, 0},         // height 2 grows to the diameter 4
        {0, {1, 1, 1}, 1, 1, 1, 0},            // authored shorter than its diameter
        {2, {0.5f, 4, 3}, 0.5f, 4, 2, 4},      // height 12, radius 2
        {0, {-3, 0.5f, -1}, 0.5f, 3, 0.5f, 4}, // mirrored: magnitudes count
    };
    const glm::vec3 units[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // A turn about a skew axis moves all three unit axes, so a capsule laid along the wrong one
    // can't pass by chance.
    const glm::quat rotation = AxisAngle(30, glm::normalize(glm::vec3(1, 2, 3)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        LocalShape local{ShapeType::Capsule, {0, 0, 0}, {1, 1, 1}, c.radius, c.height, c.axis};
        const auto capsule = std::get<Capsule>(PoseShape(local, Pose{{1, 2, 3}, rotation, c.scale}));
        EXPECT_FLOAT_EQ(capsule.radius, c.expectedRadius);
        // Point a must be the end on the negative side of the axis and b the one on the positive
        // side. With a half segment of 0 both fall on the pose's position.
        const glm::vec3 half = rotation * units[c.axis] * c.expectedHalfSegment;
        ExpectVec(capsule.a, glm::vec3(1, 2, 3) - half);
        ExpectVec(capsule.b, glm::vec3(1, 2, 3) + half);
    }
}

// Local X runs along world Y and local Y along world -X, so the box spans -1 to 3 in x, -1 to 1 in
// y and -3 to 3 in z.
const WorldShape kBox =
    OrientedBox{{1, 0, 0}, {glm::vec3(0, 1, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1)}, {1, 2, 3}};
const WorldShape kSphere = Sphere{{0, 0, 5}, 2};
// The caps reach 0.5 past the segment, which puts the tips at y = -1.5 and y = 1.5.
const WorldShape kCapsule = Capsule{{0, -1, 0}, {0, 1, 0}, 0.5f};

TEST(ShapeClosestPoint, InsideIsThePointItselfOutsideIsOnTheSurface) {
    struct Case {
        const char* name;
        const WorldShape* shape;
        glm::vec3 point, expected;
    };
    // The box is turned so its 2-long half extent runs along world -X.
    const Case cases[] = {
        {"inside box", &kBox, {0.3f, 0.7f, -2.9f}, {0.3f, 0.7f, -2.9f}},
        {"past a box face", &kBox, {1.5f, 4, 0}, {1.5f, 1, 0}},
        {"past a box corner", &kBox, {5, -5, 9}, {3, -1, 3}},
        {"inside sphere", &kSphere, {1, 1, 5}, {1, 1, 5}},
        {"outside sphere", &kSphere, {0, 4, 5}, {0, 2, 5}},
        {"inside capsule", &kCapsule, {0.2f, 1.2f, 0.1f}, {0.2f, 1.2f, 0.1f}},
        {"beside capsule", &kCapsule, {3, 0.5f, 0}, {0.5f, 0.5f, 0}},
        {"beyond capsule tip", &kCapsule, {0, -4, 0}, {0, -1.5f, 0}},
    };
    // A point outside the box is clamped on each box axis separately: {5, -5, 9} becomes the
    // corner {3, -1, 3}.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 closest = ClosestPoint(*c.shape, c.point);
        ExpectVec(closest, c.expected);
        // A row whose expected point equals its query point is an inside case, and there the
        // result must be exactly equal, not just within the tolerance.
        if (c.point == c.expected) {
            EXPECT_EQ(closest, c.point);
        }
    }
}

TEST(ShapeRaycast, HitsTheEntryPointAndMissesBeyondMaxDistance) {
    struct Case {
        const char* name;
        const WorldShape* shape;
        glm::vec3 origin, direction;
        float maxDistance;
        float expected; // negative: no hit
    };
    // Directions have unit length, which makes the hit distance a world distance. This is
    // 1/sqrt(2), about 0.7071, for each component.
    const float diagonal = glm::normalize(glm::vec3(1, 1, 0)).x;
    // The off-axis cap row passes 0.3 below the end sphere's centre at y = -1, so it enters at x =
    // -sqrt(0.25 - 0.09) = -0.4, a distance of 3 - 0.4. The diagonal row meets the side at (-0.5,
    // -0.5), having gone 1.5 along both x and y.
    const Case cases[] = {
        {"box face", &kBox, {-5, 0, 0}, {1, 0, 0}, 10, 4},
        {"box face along the turned axis", &kBox, {1, 5, 0}, {0, -1, 0}, 10, 4},
        {"box out of reach", &kBox, {-5, 0, 0}, {1, 0, 0}, 3.9f, -1},
        {"box passed by", &kBox, {-5, 1.1f, 0}, {1, 0, 0}, 10, -1},
        {"box behind the ray", &kBox, {-5, 0, 0}, {-1, 0, 0}, 10, -1},
        {"sphere", &kSphere, {0, 0, 0}, {0, 0, 1}, 10, 3},
        {"sphere from the side", &kSphere, {-3, 0, 5}, {1, 0, 0}, 10, 1},
        {"sphere behind the ray", &kSphere, {0, 0, 10}, {0, 0, 1}, 10, -1},
        {"capsule side", &kCapsule, {-3, 0.5f, 0}, {1, 0, 0}, 10, 2.5f},
        {"capsule tip", &kCapsule, {0, 4, 0}, {0, -1, 0}, 10, 2.5f},
        {"capsule end sphere off the axis", &kCapsule, {-3, -1.3f, 0}, {1, 0, 0}, 10, 3 - 0.4f},
        {"capsule passed by", &kCapsule, {-3, 0, 0.6f}, {1, 0, 0}, 10, -1},
        {"capsule diagonal", &kCapsule, {-2, -2, 0}, {diagonal, diagonal, 0}, 10, 1.5f * std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = Raycast(*c.shape, c.origin, c.direction, c.maxDistance);
        // ASSERT leaves the test on a mismatch, so past this line an empty hit can only be an
        // expected miss.
        ASSERT_EQ(hit.has_value(), c.expected >= 0);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.expected, 1e-5f);
        ExpectVec(hit->point, c.origin + c.direction * c.expected);
    }
}

TEST(ShapeRaycast, StartingInsideHitsAtTheOrigin) {
    const glm::vec3 direction = glm::normalize(glm::vec3(1, -2, 0.5f));
    // The pairs must share one type to form a list, which they do because the constants are
    // declared as WorldShape and not as their concrete shapes.
    for (const auto& [shape, origin] :
         {std::pair{kBox, glm::vec3(1.5f, 0.5f, 2)}, std::pair{kSphere, glm::vec3(1, 0, 4)},
          std::pair{kCapsule, glm::vec3(0, 1.3f, 0.2f)}}) {
        const auto hit = Raycast(shape, origin, direction, 10);
        ASSERT_TRUE(hit);
        // Exact comparison is meant: a start inside is no computed surface hit, so no rounding is
        // allowed for.
        EXPECT_EQ(hit->distance, 0);
        EXPECT_EQ(hit->point, origin);
    }
}

TEST(ShapeAabb, HoldsTurnedBoxesAndCapsulesTightly) {
    const glm::quat turn = AxisAngle(45, {0, 0, 1});
    // Half extents 1 and 1 turned 45 degrees reach sqrt(2) along both x and y, while z keeps its
    // 2.
    const auto box =
        PoseShape(LocalShape{ShapeType::Box, {0, 0, 0}, {2, 2, 4}}, Pose{{1, 0, 0}, turn, {1, 1, 1}});
    const Aabb boxBounds = ComputeAabb(box);
    const float r2 = std::sqrt(2.0f);
    ExpectVec(boxBounds.min, {1 - r2, -r2, -2});
    ExpectVec(boxBounds.max, {1 + r2, r2, 2});

    // The bounds of the two end points, grown by the radius on every side.
    const Aabb capsuleBounds = ComputeAabb(Capsule{{0, -1, 2}, {3, 1, 2}, 0.5f});
    ExpectVec(capsuleBounds.min, {-0.5f, -1.5f, 1.5f});
    ExpectVec(capsuleBounds.max, {3.5f, 1.5f, 2.5f});

    const Aabb sphereBounds = ComputeAabb(kSphere);
    ExpectVec(sphereBounds.min, {-2, -2, 3});
    ExpectVec(sphereBounds.max, {2, 2, 7});
}

TEST(ShapeOverlap, BoxesApartOnlyAcrossAnEdgePairAreApart) {
    // Each box turned 45 degrees so that only the axis across both edges, world Y, separates them: every
    // face normal's projections overlap.
    const float r2 = std::sqrt(2.0f);
    // At scale 2 the half extents are 1, so each box reaches sqrt(2) up or down to an edge, and
    // the edges meet when the centres are 2 * sqrt(2) apart. The upper edge of a runs along Z and
    // the lower edge of b along X, and their cross product is the Y axis.
    const auto a = PoseShape(LocalShape{}, Pose{{0, 0, 0}, AxisAngle(45, {0, 0, 1}), {2, 2, 2}});
    for (const auto& [gap, expected] : {std::pair{0.1f, false}, std::pair{-0.1f, true}}) {
        const auto b =
            PoseShape(LocalShape{}, Pose{{0, 2 * r2 + gap, 0}, AxisAngle(45, {1, 0, 0}), {2, 2, 2}});
        // Both orders are tried because the answer must not depend on which shape comes first.
        EXPECT_EQ(Overlap(a, b), expected) << gap;
        EXPECT_EQ(Overlap(b, a), expected) << gap;
    }
}

TEST(ShapeOverlap, TouchingCountsAndContainmentOverlaps) {
    // The centres are 2 apart and the radii add up to 2, so equality has to count as overlap.
    EXPECT_TRUE(Overlap(Sphere{{0, 0, 0}, 1}, Sphere{{2, 0, 0}, 1}));
    // The capsule lies wholly inside the box and no surfaces cross, so a test of surfaces alone
    // would miss it.
    EXPECT_TRUE(Overlap(
        OrientedBox{{0, 0, 0}, {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}, {5, 5, 5}},
        Capsule{{0, 0, 0}, {1, 1, 1}, 0.1f}));
    // The sphere's centre is 0.5 from the segment, well within the capsule's radius of 2.
    EXPECT_TRUE(Overlap(Capsule{{0, 0, 0}, {0, 0, 4}, 2}, Sphere{{0, 0.5f, 2}, 0.1f}));
    // Parallel capsules side by side, just apart.
    EXPECT_FALSE(Overlap(Capsule{{0, 0, 0}, {0, 0, 4}, 0.5f}, Capsule{{1.01f, 0, 1}, {1.01f, 0, 6}, 0.5f}));
}

} // namespace
} // namespace engine
