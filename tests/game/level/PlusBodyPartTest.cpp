/*
 * Moves snakes onto pickups and checks who may take them. The first test puts a body segment and
 * then the head on them, stepping after each move so that contact is handled before the results
 * are read. The second leaves an enemy head on a pickup.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

TEST(Pickup, OnlyThePlayersHeadTakesItAndTheTextsGoRoundInARing) {
    SnakeWorld w("pickup");
    json texts = {{"name", "PlusTexts"},
                  {"components", json::array({{{"type", "PlusTextsManager"}}})},
                  {"children", json::array({{{"name", "T0"}}, {{"name", "T1"}}, {{"name", "T2"}}})}};
    json pickups = json::array({texts});
    for (int i = 0; i < 4; ++i)
        pickups.push_back({{"template", "Pickup"},
                           {"name", "Pickup" + std::to_string(i)},
                           {"position", {0, 0, 5 + 3 * i}}});
    w.Settings().SetInt("Length", 2);
    w.Load(pickups);
    w.Step();

    // A player segment has no head component; it takes nothing.
    w.Player().segments[0]->GetTransform().SetPosition(w.Named("Pickup0").GetTransform().Position());
    w.Step();
    EXPECT_EQ(w.PlayerCount(), 1u);
    w.Player().segments[0]->GetTransform().SetPosition(Vec3(0, 0, -1));

    engine::Transform& t0 = w.Named("T0").GetTransform();
    for (int i = 0; i < 4; ++i) {
        // Pickups 0 to 2 use up T0 to T2, so index 3 wraps to T0; the far spot shows whether it
        // moved.
        if (i == 3) t0.SetPosition(Vec3(-100, -100, 0));
        w.Head().SetPosition(w.Named("Pickup" + std::to_string(i)).GetTransform().Position());
        w.Step();
    }
    // One at the start plus four pickups.
    EXPECT_EQ(w.PlayerCount(), 5u);
    EXPECT_NE(t0.Position(), Vec3(-100, -100, 0)); // the fourth pickup took the first text again
    // 140 steps at 60 a second are 2.33 s.
    w.Steps(140);
    EXPECT_EQ(w.E().ActiveScene().FindByName("Pickup0"), nullptr); // gone after 2.2 s
}

TEST(Pickup, AnEnemyHeadTakesNothing) {
    SnakeWorld w("pickup-enemy");
    w.Load({EnemyObject("EnemySnake", 5, 1),
            {{"template", "Pickup"}, {"name", "Pickup"}, {"position", {0, 0, 5}}}});
    w.Steps(3);
    EXPECT_NE(w.E().ActiveScene().FindByName("Pickup"), nullptr);
    // A taken pickup lingers 2.2 s, so being found after 3 steps proves little; its collider must
    // also still be on.
    EXPECT_TRUE(w.Named("Pickup").GetComponent<engine::Collider>()->Enabled());
}
