/*
 * Places boxes ahead of an enemy's sensor and reads its x after a step, to show when the sensor
 * picks a new lane and how far it may go.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/snake/HeadOfSnake.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

TEST(EnemySensor, ReChoosesItsLaneWhenAnyOfItsRaysMeetsSomethingOnItsLayers) {
    SnakeWorld w("sensor");
    // Only the ray at x + 1 meets the post; the mask holds its layer.
    w.Load({EnemyObject("EnemySnake", 10, 1, {{"clampMovementOnX", 0}}),
            Box("Post", Vec3(1, 0, 12.5f), Vec3(0.2f, 1, 0.2f), 9, true)});
    w.Steps(2);
    game::SnakeController& enemy = EnemyOf(w);
    // Starts off centre, because a sensor already at 0 could not show that it chose again.
    enemy.enemySensor->SetPosition(Vec3(0.05f, 0, 10));
    w.Step();
    EXPECT_FLOAT_EQ(enemy.enemySensor->Position().x, 0.0f); // c = 0: every choice is 0
    EXPECT_FALSE(enemy.head->GetComponent<game::HeadOfSnake>()->CanWiggle());

    SnakeWorld far("sensor-far");
    far.Load(
        {EnemyObject("EnemySnake", 10, 1), Box("Post", Vec3(0, 0, 13.6f), Vec3(0.2f, 1, 0.2f), 9, true)});
    far.Steps(2);
    game::SnakeController& e2 = EnemyOf(far);
    // The post's centre is 3.6 ahead of the sensor, so x must stay as set here.
    e2.enemySensor->SetPosition(Vec3(0.2f, 0, 10));
    far.Step();
    EXPECT_FLOAT_EQ(e2.enemySensor->Position().x, 0.2f); // beyond rayLength 3
    EXPECT_FLOAT_EQ(e2.enemySensor->Position().z, e2.head->GetTransform().Position().z);
}

TEST(EnemySensor, ReChoicesStayWithinTheClamp) {
    SnakeWorld w("sensor-range");
    // The wall is far wider than the clamp, so no lane is clear and the sensor keeps choosing.
    w.Load({EnemyObject("EnemySnake", 10, 1, {{"clampMovementOnX", 1.5f}}),
            Box("Wall", Vec3(0, 0, 12), Vec3(20, 1, 0.2f), 9, true)});
    w.Step();
    game::SnakeController& enemy = EnemyOf(w);
    // Starting the bounds the wrong way round makes the first sample replace both.
    float lo = 10, hi = -10;
    for (int i = 0; i < 200; ++i) {
        w.Step();
        float x = enemy.enemySensor->Position().x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_GE(lo, -1.5f);
    EXPECT_LE(hi, 1.5f);
    // Without these two checks a sensor that never moved would pass.
    EXPECT_LT(lo, -1.0f); // it really jumps about
    EXPECT_GT(hi, 1.0f);
}
