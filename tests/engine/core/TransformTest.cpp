/*
 * Checks that the world values a Transform keeps between reads match a fresh composition of its
 * local values, and that OriginInWorld agrees with TransformPoint. For the first, a chain of three
 * objects beside a separate root is read once, one change is made in the hierarchy, and the values
 * are read again. The expected side uses just the local values and Parent, so a stale world value
 * cannot leak into it. Comparisons are exact, down to the bits for the origin.
 */
#include <gtest/gtest.h>
#include <ostream>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "tests/TestContext.hpp"

using namespace engine;

namespace {

// The rightmost factor acts first: a point is scaled, then turned, then moved. With scale 2, no
// turn and a move of 1 along x, x = 3 becomes 7.
Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
           glm::scale(Mat4(1), t.LocalScale());
}

// The world values composed from the locals up the chain, as an uncached read always did.
struct Composed {
    Mat4 matrix;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

Composed Compose(const Transform& t) {
    Composed c{LocalMatrix(t), t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    if (const Transform* p = t.Parent()) {
        // The recursion multiplies from the root down, (top * middle) * leaf. Floating-point
        // products depend on their grouping and the results are compared exactly, so regrouping
        // here can fail the tests by a last bit.
        c.matrix = Compose(*p).matrix * c.matrix;
        c.position = Vec3(Compose(*p).matrix * Vec4(t.LocalPosition(), 1));
    }
    // Rotations are grouped the other way, from the leaf up: top * (middle * leaf). Scales
    // multiply component by component without regard to rotation, so (1, 1, 1) under (2, 1, 0.5)
    // under (3, 3, 3) gives (6, 3, 1.5).
    for (const Transform* p = t.Parent(); p; p = p->Parent()) {
        c.rotation = p->LocalRotation() * c.rotation;
        c.scale *= p->LocalScale();
    }
    return c;
}

struct Chain {
    // Declared first because members are initialised in declaration order: the objects below are
    // created in its scene, and each parent must exist before its child.
    testing_support::TestContext runner;
    SceneObject& top = runner.GetEngine().ActiveScene().CreateObject("top");
    SceneObject& middle = runner.GetEngine().ActiveScene().CreateObject("middle", &top.GetTransform());
    SceneObject& leaf = runner.GetEngine().ActiveScene().CreateObject("leaf", &middle.GetTransform());
    SceneObject& other = runner.GetEngine().ActiveScene().CreateObject("other");
    Chain() {
        top.GetTransform().SetLocalPosition(Vec3(1, 2, 3));
        top.GetTransform().SetLocalEulerAngles(Vec3(0, 30, 0));
        middle.GetTransform().SetLocalPosition(Vec3(0.5f, 0, -2));
        middle.GetTransform().SetLocalScale(Vec3(2, 1, 0.5f));
        leaf.GetTransform().SetLocalPosition(Vec3(0.1f, 0.7f, 4));
        leaf.GetTransform().SetLocalEulerAngles(Vec3(10, 0, 5));
        other.GetTransform().SetLocalPosition(Vec3(-3, 0, 9));
        other.GetTransform().SetLocalEulerAngles(Vec3(0, -45, 20));
    }
};

void ExpectWorldIsComposed(const Transform& t) {
    const Composed c = Compose(t);
    EXPECT_EQ(t.LocalToWorld(), c.matrix);
    EXPECT_EQ(t.Position(), c.position);
    EXPECT_EQ(t.Rotation(), c.rotation);
    EXPECT_EQ(t.LossyScale(), c.scale);
    EXPECT_EQ(t.WorldToLocal(), glm::inverse(c.matrix));
}

struct AncestorChange {
    // Also the suffix of the test's name, so it must be unique in the list and keep to letters,
    // digits and underscores.
    std::string name;
    std::function<void(Chain&)> change;
};

void PrintTo(const AncestorChange& c, std::ostream* os) {
    *os << c.name;
}

class WorldAfterChange : public testing::TestWithParam<AncestorChange> {};

} // namespace

// Every world value of the leaf is read (and kept) first, then something up its chain changes: the
// next reads give exactly what composing the locals gives.
TEST_P(WorldAfterChange, ReadsGiveTheComposedValuesAgain) {
    Chain chain;
    Transform& leaf = chain.leaf.GetTransform();
    ExpectWorldIsComposed(leaf);
    ExpectWorldIsComposed(chain.middle.GetTransform());
    const Vec3 before = leaf.Position();
    GetParam().change(chain);
    ExpectWorldIsComposed(leaf);
    ExpectWorldIsComposed(chain.middle.GetTransform());
    // Guards against a change that leaves the leaf where it was, which would prove nothing about
    // stale values.
    EXPECT_NE(leaf.Position(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, WorldAfterChange,
    testing::Values(
        AncestorChange{"top_moves", [](Chain& c) { c.top.GetTransform().SetLocalPosition(Vec3(4, 0, 0)); }},
        AncestorChange{"top_turns", [](Chain& c) { c.top.GetTransform().SetEulerAngles(Vec3(0, 90, 0)); }},
        AncestorChange{"middle_scales", [](Chain& c) { c.middle.GetTransform().SetLocalScale(Vec3(3)); }},
        AncestorChange{"leaf_moves_in_world",
                       [](Chain& c) { c.leaf.GetTransform().SetPosition(Vec3(7, 7, 7)); }},
        AncestorChange{"middle_moves_under_another",
                       [](Chain& c) { c.middle.GetTransform().SetParent(&c.other.GetTransform(), false); }},
        AncestorChange{"middle_becomes_a_root",
                       [](Chain& c) { c.middle.GetTransform().SetParent(nullptr, false); }},
        AncestorChange{"leaf_moves_under_another_keeping_its_place_then_that_one_moves",
                       [](Chain& c) {
                           c.leaf.GetTransform().SetParent(&c.other.GetTransform(), true);
                           c.leaf.GetTransform().Position(); // kept under the new parent
                           c.other.GetTransform().Translate(Vec3(0, 0, 5));
                       }},
        AncestorChange{"the_new_parent_of_a_read_subtree_moves",
                       [](Chain& c) {
                           // The leaf is now three links below other and is read there; the move
                           // that follows must reach it through the link just made.
                           c.top.GetTransform().SetParent(&c.other.GetTransform(), false);
                           c.leaf.GetTransform().Position();
                           c.other.GetTransform().SetLocalPosition(Vec3(0, -8, 0));
                       }}),
    [](const testing::TestParamInfo<AncestorChange>& info) { return info.param.name; });

// The origin in the world is TransformPoint's, bit for bit (signs of zeros too): for roots in every kind
// of pose, for those too large to be read without the matrix, and under a parent.
TEST(Transforms, OriginInWorldIsTransformPointsOfTheOrigin) {
    testing_support::TestContext runner;
    Scene& scene = runner.GetEngine().ActiveScene();
    const float inf = std::numeric_limits<float>::infinity();
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    // Among these are negative zeros, a zero scale, quaternions not of unit length, a value below
    // float's normal range and an infinity. For Quat(1, 3, 0, 0) the rotation matrix has 1 - 2 * 3
    // * 3 = -17 on its diagonal for y, which overflows to infinity when scaled by 3e38.
    const Pose poses[] = {
        {{1.5f, 0.45f, -30.25f}, IdentityQuat(), {0.9f, 0.9f, 0.9f}},
        {{0, 0.45f, 12}, IdentityQuat(), {1, 1, 1}},
        {{-0.0f, -0.0f, 0}, QuatFromEulerDegrees(Vec3(10, 200, -35)), {-2, 0.5f, 3}},
        {{-0.0f, 7, -0.0f}, glm::normalize(Quat(-0.3f, 0.2f, -0.9f, 0.1f)), {0, 1, -0.0f}},
        {{3e-39f, -2e30f, 1e-30f}, QuatFromEulerDegrees(Vec3(90, 0, 0)), {1e-20f, 4e17f, 1}},
        {{1, 2, 3}, Quat(2e7f, 1e7f, 0, 0), {1, 1, 1}},
        {{0, 2, -0.0f}, Quat(1, 3, 0, 0), {1, 3e38f, 1}},
        {{inf, 0, 1}, IdentityQuat(), {1, 1, 1}},
    };
    // With ==, -0 equals 0 and a NaN differs from itself; comparing bit patterns tells the zeros
    // apart and lets identical NaNs match.
    const auto bits = [](Vec3 v) {
        return std::vector<uint32_t>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
                                     std::bit_cast<uint32_t>(v.z)};
    };
    SceneObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetLocalPosition(Vec3(-0.0f, 1, 0));
    parent.GetTransform().SetLocalEulerAngles(Vec3(0, 45, 0));
    for (size_t i = 0; i < std::size(poses); ++i) {
        SCOPED_TRACE(testing::Message() << "pose " << i);
        std::string name = "o";
        name += std::to_string(i); // appended: GCC 12's -O3 warns falsely on a literal put before a temporary
        SceneObject& o = scene.CreateObject(name);
        Transform& t = o.GetTransform();
        t.SetLocalPosition(poses[i].position);
        t.SetLocalRotation(poses[i].rotation);
        t.SetLocalScale(poses[i].scale);
        // Stored first so that OriginInWorld is called before TransformPoint on the new pose; as
        // two arguments of one EXPECT_EQ the calls would have no fixed order.
        const Vec3 origin = t.OriginInWorld();
        EXPECT_EQ(bits(origin), bits(t.TransformPoint(Vec3(0))));
        t.SetParent(&parent.GetTransform(), false);
        EXPECT_EQ(bits(t.OriginInWorld()), bits(t.TransformPoint(Vec3(0))));
    }
}
