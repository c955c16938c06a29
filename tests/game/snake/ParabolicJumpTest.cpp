/*
 * Tests the jump first as plain arithmetic, sampling the arc function at chosen times, and then in
 * a running scene, where the player's head is shot at a trigger and stepped until it stands on it.
 * The second test also covers what the landing sets off: the head loses its snake component and
 * the win is logged once.
 */
#include <gtest/gtest.h>

#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/ParabolicJump.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

TEST(ParabolicJump, ArcPassesItsWorkedPointsAndClampsOnlyTheGroundTrack) {
    SnakeWorld w("arc");
    w.Load();
    auto* jump = w.E().ActiveScene().CreateObject("Flyer").AddComponent<game::ParabolicJump>();
    const Vec3 a(0, 0, 0), b(0, 0, 10);
    auto near = [](Vec3 p, Vec3 q) { return glm::distance(p, q) < 1e-5f; };
    EXPECT_TRUE(near(jump->CalculateJumpArc(a, b, 1, 0), Vec3(0, 0, 0)));
    EXPECT_TRUE(near(jump->CalculateJumpArc(a, b, 1, 0.5f), Vec3(0, 2, 5)));
    EXPECT_TRUE(near(jump->CalculateJumpArc(a, b, 1, 1), Vec3(0, 0, 10)));
    // A target 2 lower lifts the halfway point from 2 to 3 instead of sinking it.
    EXPECT_NEAR(jump->CalculateJumpArc(a, Vec3(0, -2, 0), 1, 0.5f).y, 3.0f, 1e-5f);
    Vec3 before = jump->CalculateJumpArc(a, b, 1, -0.5f);
    Vec3 after = jump->CalculateJumpArc(a, b, 1, 1.5f);
    EXPECT_FLOAT_EQ(before.z, 0);
    EXPECT_FLOAT_EQ(after.z, 10);
    EXPECT_LT(after.y, 0); // the height is not clamped: it falls below the target
}

TEST(ParabolicJump, LandsExactlyOnTheTargSpotItTouches) {
    SnakeWorld w("land");
    w.Load({{{"name", "Hole"},
             {"position", {0, 0, 4}},
             {"children",
              json::array({{{"name", "Targ1"},
                            {"components",
                             json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.35}},
                                          {{"type", "PhysicsBody"}}})}}})}}});
    w.Step();
    // Taken before the shot, since the win frees the controller that Player() goes through.
    engine::SceneObject& flyer = *w.Player().head;
    engine::Transform& targ = *w.Named("Hole").GetTransform().Child(0);
    w.Player().ShootHead(&targ, true);
    EXPECT_TRUE(w.E().ActiveScene().FindByName("Head") == nullptr); // head alone: nothing takes its place
    // At most 90 frames, 1.5 seconds; the comparison is exact, so stopping merely close to the
    // target fails.
    for (int i = 0; i < 90 && flyer.GetTransform().Position() != targ.Position(); ++i) w.Step();
    EXPECT_EQ(flyer.GetTransform().Position(), targ.Position());
    EXPECT_EQ(flyer.GetComponent<game::HeadOfSnake>(), nullptr);
    EXPECT_EQ(w.LogCount("WON__1"), 1u);
}
