/*
 * Sends an enemy's head into an EnemyStop object and checks that it halts there for good, that the
 * player's head placed inside does not use the object up, and that the object stays in the scene
 * undrawn.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

TEST(EnemyStop, StopsEnemyHeadsOnlyAndStaysForTheNext) {
    SnakeWorld w("enemystop");
    w.Load({EnemyObject("EnemySnake", -1.5f, 2), // clear of the player's head, which would eat it
            {{"template", "EnemyStop"}, {"name", "Stop"}, {"position", {0, 1, 3}}}});
    w.Steps(2);
    game::SnakeController& enemy = EnemyOf(w);
    auto* hs = enemy.head->GetComponent<game::HeadOfSnake>();
    hs->canMove = true;
    w.Head().SetPosition(Vec3(2, 0, 3)); // the player's head passes through: ignored
    // From z = -1.5 at 3 units a second the stop is about 90 frames away; the 120 limit ends the
    // loop if it never acts.
    for (int i = 0; i < 120 && hs->canMove; ++i) w.Step();
    EXPECT_FALSE(hs->canMove);
    float z = enemy.head->GetTransform().Position().z;
    EXPECT_LT(z, 3.5f);
    w.Steps(30);
    EXPECT_FLOAT_EQ(enemy.head->GetTransform().Position().z, z);
    EXPECT_FALSE(w.Named("Stop").GetComponent<engine::MeshRenderer>()->Enabled());
    EXPECT_FALSE(w.Named("Stop").IsDestroyed());
}
