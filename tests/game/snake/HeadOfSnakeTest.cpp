#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

TEST(Head, FollowsTheGroundAndDoesNothingWhileCarried) {
    SnakeWorld w("ground");
    w.Load({Box("Ground", Vec3(0, -1.5f, 0), Vec3(8, 1, 40))});
    w.Step();
    engine::Transform& h = w.Head();
    w.Steps(60);
    // Rests half its height plus 0.1 above the ground's top at -1.
    EXPECT_NEAR(h.Position().y, -1 + 0.5f + 0.1f, 1e-3f);

    engine::SceneObject& carrier = w.E().ActiveScene().CreateObject("Carrier");
    carrier.GetTransform().SetPosition(Vec3(0, 3, 0));
    h.SetParent(&carrier.GetTransform());
    w.Steps(10);
    EXPECT_NEAR(h.Position().y, -0.4f, 1e-3f); // the carrier holds it where it was
}

struct WaterCase {
    float height;
    bool enemy;
    bool lost;
};

namespace {
// A height or distance in a case's name: -1.35 reads "Minus1_35".
std::string Hundredths(float v) {
    const long h = std::lround(std::fabs(v) * 100);
    return (v < 0 ? "Minus" : "") + std::to_string(h / 100) + "_" + (h % 100 < 10 ? "0" : "") +
           std::to_string(h % 100);
}
} // namespace

void PrintTo(const WaterCase& c, std::ostream* os) {
    *os << (c.enemy ? "EnemyHeadAt" : "PlayerHeadAt") << Hundredths(c.height);
}

class Water : public ::testing::TestWithParam<WaterCase> {};

TEST_P(Water, ThePlayersHeadBelowTheLimitOverWaterLoses) {
    const WaterCase& c = GetParam();
    SnakeWorld w("water");
    // Plain water (no ground in its name): nothing pulls the head up or down.
    w.Load({Box("Water", Vec3(0, -4, 0), Vec3(8, 1, 8)),
            EnemyObject("EnemySnake", 3, 1), // clear of the player's head, which would eat it
            {{"name", "Failed"}, {"active", false}}},
           PlayerObject(json::object(), {{"failedPanel", "Failed"}}));
    w.Step();
    game::SnakeController& snake = c.enemy ? EnemyOf(w) : w.Player();
    snake.head->GetTransform().SetPosition(Vec3(0, c.height, 0));
    w.Steps(3);
    EXPECT_EQ(w.Named("Failed").ActiveSelf(), c.lost);
    EXPECT_EQ(w.PlayerGone(), c.lost);
}

INSTANTIATE_TEST_SUITE_P(Heights, Water,
                         ::testing::Values(WaterCase{-1.35f, false, false}, WaterCase{-1.36f, false, true},
                                           WaterCase{-3.0f, true, false}),
                         [](const auto& info) { return testing::PrintToString(info.param); });

TEST(Head, GameOverHappensOnceAndRepeatsOnlyTheErrorPulse) {
    SnakeWorld w("gameover");
    w.Load({{{"name", "Failed"}, {"active", false}},
            {{"template", "Obstacle"}, {"name", "Obstacle"}, {"position", {0, 0, 2}}}},
           PlayerObject(json::object(), {{"failedPanel", "Failed"}}));
    w.Step();
    w.StartRun();
    for (int i = 0; i < 60 && !w.Named("Failed").ActiveSelf(); ++i) w.Step(true, 0);
    ASSERT_TRUE(w.Named("Failed").ActiveSelf());
    EXPECT_EQ(w.AnalyticsNames(), (std::vector<std::string>{"Level_Started_1", "Level_Failed_0"}));
    w.Step();
    EXPECT_TRUE(w.PlayerGone());
    auto hits = [&] {
        size_t n = 0;
        for (auto& o : w.E().ActiveScene().Roots())
            if (o->NameContains("HitParticle")) ++n;
        return n;
    };
    size_t before = hits();
    w.Steps(30);
    // The controller is freed; the head touching the obstacle again is the repeat.
    engine::SceneObject* head = game::SnakeController::PlayerRemains->head;
    ASSERT_NE(head, nullptr);
    head->GetComponent<game::HeadOfSnake>()->OnTriggerEnter(
        *w.Named("Obstacle").GetComponent<engine::Collider>());
    EXPECT_EQ(hits(), before);
    EXPECT_EQ(w.AnalyticsNames().size(), 2u);
    EXPECT_EQ(w.LogCount("haptic preset Failure"), 2u);
}

struct EatCase {
    float distance;
    bool bad;
    bool eaten;
};

void PrintTo(const EatCase& c, std::ostream* os) {
    *os << (c.bad ? "LookingBadAt" : "At") << Hundredths(c.distance);
}

class EatHead : public ::testing::TestWithParam<EatCase> {};

TEST_P(EatHead, TheEnemyHeadIsEatenWithinOneUnitUnlessItLooksBad) {
    const EatCase& c = GetParam();
    SnakeWorld w("eathead");
    w.Settings().SetInt("Length", 2);
    w.Load({EnemyObject("EnemySnake", 10, 1)});
    w.Steps(2);
    game::SnakeController& enemy = EnemyOf(w);
    if (c.bad) enemy.head->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(enemy.enemyBadColor);
    // Refs: what is eaten is freed at the frame's end.
    engine::Ref<engine::SceneObject> enemyHead = enemy.head.Get();
    engine::Ref<engine::SceneObject> enemyObject = &enemy.Object();
    // Move the player's head near the enemy head: the capsules overlap at both distances.
    Vec3 eh = enemy.head->GetTransform().Position();
    w.Head().SetPosition(eh - Vec3(0, 0, c.distance));
    w.Step();
    w.Step();
    EXPECT_EQ(!enemyHead || enemyHead->IsDestroyed(), c.eaten);
    EXPECT_EQ(!enemyObject || enemyObject->IsDestroyed(), c.eaten);
    EXPECT_EQ(w.PlayerCount(), c.eaten ? 2u : 1u); // one segment, however long the enemy
}

INSTANTIATE_TEST_SUITE_P(Distances, EatHead,
                         ::testing::Values(EatCase{1.0f, false, true}, EatCase{1.01f, false, false},
                                           EatCase{0.5f, true, false}),
                         [](const auto& info) { return testing::PrintToString(info.param); });

// A weaker enemy met by the player's head as a player would meet it: the finger holds and drags
// from the first frame on.
struct MeetCase {
    const char* what;
    Vec3 enemyAt;
    float enemyYaw; // 180: it runs towards the player
    float enemySpeed;
    int enemyParts;
    float drag; // "Mouse X" every frame after the run start
    bool eaten;
};

void PrintTo(const MeetCase& c, std::ostream* os) {
    *os << c.what;
}

class MeetEnemyHead : public ::testing::TestWithParam<MeetCase> {};

TEST_P(MeetEnemyHead, TheHeadIsEatenOnceTheyComeWithinOneUnit) {
    const MeetCase& c = GetParam();
    SnakeWorld w("meet");
    w.Settings().SetInt("Length", 4);
    json enemy = EnemyObject("EnemySnake", 0, c.enemyParts, {{"forwardSpeed", c.enemySpeed}});
    enemy["position"] = {c.enemyAt.x, c.enemyAt.y, c.enemyAt.z};
    enemy["rotation"] = {0, c.enemyYaw, 0};
    w.Load({enemy});
    w.Step();
    game::SnakeController& e = EnemyOf(w);
    // Refs: what is eaten is freed at the frame's end.
    engine::Ref<engine::SceneObject> enemyHead = e.head.Get();
    engine::Ref<engine::SceneObject> enemyObject = &e.Object();
    auto eaten = [&] { return !enemyHead || enemyHead->IsDestroyed(); };
    w.StartRun();
    float closest = 100;
    int framesWithinAndUneaten = 0;
    Vec3 last = enemyHead->GetTransform().Position();
    for (int i = 0; i < 180 && !eaten(); ++i) {
        w.Step(true, c.drag);
        if (enemyHead) last = enemyHead->GetTransform().Position();
        const float d = glm::distance(w.Head().Position(), last);
        closest = std::min(closest, d);
        if (d <= 1.0f && !eaten()) ++framesWithinAndUneaten;
    }
    EXPECT_EQ(eaten(), c.eaten) << "closest " << closest;
    EXPECT_EQ(framesWithinAndUneaten, 0);
    EXPECT_EQ(!enemyObject || enemyObject->IsDestroyed(), c.eaten);
    // Each part eaten adds one segment to the three the player started with.
    EXPECT_EQ(w.PlayerCount(), c.eaten ? 3u + static_cast<size_t>(c.enemyParts) : 3u);
    if (!c.eaten) {
        EXPECT_GT(closest, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MeetEnemyHead,
    ::testing::Values(MeetCase{"caught from behind after its segments", {0, 0, 6}, 0, 1, 3, 0, true},
                      MeetCase{"head on", {0, 0, 8}, 180, 2, 1, 0, true},
                      MeetCase{"steered into from the side", {2, 0, 1}, 0, 0, 1, 1.5f, true},
                      MeetCase{"trailed at 1.01", {0, 0, 1.01f}, 0, 3, 1, 0, false}),
    [](const auto& info) { return CaseName(info.param.what); });

TEST(EnemyHead, ApproachesItsLaneThenWigglesAroundIt) {
    SnakeWorld w("approach");
    w.Load({EnemyObject("EnemySnake", 10, 1)});
    w.Steps(2); // the head sets itself up on its own first frame
    game::SnakeController& enemy = EnemyOf(w);
    auto* hs = enemy.head->GetComponent<game::HeadOfSnake>();
    hs->enemyHorizontalSpeed = 5;
    hs->canMove = true;
    hs->SetWiggle(false);
    enemy.enemySensor->SetPosition(Vec3(2, 0, 10));
    float z = enemy.head->GetTransform().Position().z;
    w.Step();
    Vec3 p = enemy.head->GetTransform().Position();
    EXPECT_NEAR(p.z, z + 3.0f / 60, 1e-5f);
    EXPECT_NEAR(p.x, 2 * 5 * 0.73f / 60, 1e-5f); // one smoothing step towards x = 2
    w.Steps(200);
    EXPECT_TRUE(hs->CanWiggle()); // came within 0.2 of its sensor
}
