#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/StateDump.hpp"
#include "game/GameSounds.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

// Whole level scenes built for these tests, played through injected input only:
// the splash brings the services up and loads the level; a finger then holds
// and drags as a player's would.
namespace {

struct Play {
    snake_test::TempFolder folder{"play"}; // first, so it goes after the session has closed
    std::string data = folder.Path();
    app::Session session{Options(data)};

    static app::SessionOptions Options(const std::string& data) {
        app::SessionOptions o = snake_test::OptionsFor(data);
        o.contentOverlay = std::string(SNAKEDASH_TEST_DATA) + "/level";
        return o;
    }
    engine::Engine& E() { return session.GetEngine(); }
    void Step(bool held, float mouseX = 0) {
        engine::FrameInput in;
        in.pointerHeld = held;
        in.mouseX = mouseX;
        session.Runner().Step(in);
    }
    // Through the splash into the level it loads.
    void Launch() {
        session.Start("Splash");
        for (int i = 0; i < 400 && E().GetScenes().ActiveName() == "Splash"; ++i) Step(false);
        ASSERT_EQ(E().GetScenes().ActiveName(), "TestRun");
    }
    engine::SceneObject& Panel(const std::string& name) {
        return E().ActiveScene().FindByName("Canvas")->GetTransform().Find(name)->Object();
    }
    // Holds the finger down, starting the run with a small drag, until done or the limit.
    bool HoldUntil(const std::function<bool()>& done, int frames) {
        Step(true, 0.6f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step(true, 0);
        }
        return done();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step(false);
    }
    std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (const std::string& n : snake_test::AnalyticsNames(data))
            if (n.rfind("Level_", 0) == 0 || n == "Splash" || n == "Interstitial_Shown") names.push_back(n);
        return names;
    }
};

} // namespace

TEST(LevelPlay, FromTheFirstDragToTheWin) {
    Play p;
    p.Launch();
    ASSERT_TRUE(p.HoldUntil([&] { return p.Panel("CompletedPanel").ActiveSelf(); }, 1800)) << "no win";
    // The snake of three (one start part and two pickups) ends in the second piece: X2.
    EXPECT_EQ(p.E().GetLog().Count("WON__2"), 1u);
    auto* screen = p.Panel("CompletedPanel").GetComponent<game::CompletedPanelManager>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->offerMoneyAmountMulitplierGround, 2);
    EXPECT_TRUE(game::SnakeController::Player->IsDestroyed());
    p.Step(false);
    EXPECT_EQ(p.Events(), (std::vector<std::string>{"Splash", "Level_Started_1", "Interstitial_Shown",
                                                    "Level_Completed_0"}));
}

struct LossCase {
    const char* scene;
};

class LevelLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(LevelLoss, EndsOnTheFailedScreenWithItsEvent) {
    Play p;
    p.Launch();
    p.E().GetScenes().LoadSceneNow(GetParam().scene);
    p.Step(false);
    ASSERT_TRUE(p.HoldUntil([&] { return p.Panel("FailedPanel").ActiveSelf(); }, 600)) << "never lost";
    EXPECT_FALSE(p.Panel("CompletedPanel").ActiveSelf());
    EXPECT_TRUE(game::SnakeController::Player->IsDestroyed());
    p.Steps(60);
    auto events = p.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Level_Failed_0"),
              1); // once, however long it lies there
}

INSTANTIATE_TEST_SUITE_P(Kinds, LevelLoss, ::testing::Values(LossCase{"TestObstacle"}, LossCase{"TestWater"}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Level 8's first snake walks into a block in its lane while the player comes up behind it.
TEST(LevelPlay, AnEnemyThatMeetsABlockSwervesRoundItAndWigglesInItsNewLane) {
    Play p;
    p.Launch();
    p.E().GetScenes().LoadSceneNow("Level8");
    p.Step(false);
    game::SnakeController* enemy = nullptr;
    for (auto* c : p.E().FindObjectsOfType<game::SnakeController>())
        if (c->isEnemy && (!enemy || c->GetTransform().Position().z < enemy->GetTransform().Position().z))
            enemy = c;
    ASSERT_NE(enemy, nullptr);
    engine::SceneObject* block = nullptr; // the first obstacle ahead of it
    const float start = enemy->GetTransform().Position().z;
    for (engine::SceneObject* o : p.E().ActiveScene().Roots())
        if (o->Name().find("Obstacle") != std::string::npos && o->GetTransform().Position().z > start &&
            (!block || o->GetTransform().Position().z < block->GetTransform().Position().z))
            block = o;
    ASSERT_NE(block, nullptr);
    const engine::Transform& bt = block->GetTransform();
    const float blockLeft = bt.Position().x - 0.5f * bt.LossyScale().x;
    const float blockRight = bt.Position().x + 0.5f * bt.LossyScale().x;
    const float pastBlock = bt.Position().z + 0.5f * bt.LossyScale().z;

    engine::Transform& head = enemy->head->GetTransform();
    auto* driver = enemy->head->GetComponent<game::HeadOfSnake>();
    const float lane = head.Position().x;
    bool swerved = false, wigglingAgain = false, clear = true;
    float xWhenWiggling = 0, wiggleMin = 1e9f, wiggleMax = -1e9f;
    p.HoldUntil(
        [&] {
            const engine::Vec3 h = head.Position();
            if (!driver->CanWiggle()) swerved = true;
            if (swerved && driver->CanWiggle() && !wigglingAgain) {
                wigglingAgain = true;
                xWhenWiggling = h.x;
            }
            if (wigglingAgain) {
                wiggleMin = std::min(wiggleMin, h.x);
                wiggleMax = std::max(wiggleMax, h.x);
            }
            // Alongside the block the head's capsule (radius 0.5) stays out of it.
            if (std::abs(h.z - bt.Position().z) < 1.1f && h.x - 0.5f < blockRight && h.x + 0.5f > blockLeft)
                clear = false;
            return h.z - 0.6f > pastBlock; // the head's back end is past the block
        },
        600);
    ASSERT_TRUE(swerved) << "the enemy never chose another lane";
    ASSERT_TRUE(wigglingAgain) << "the enemy stopped wiggling for good at x " << head.Position().x;
    EXPECT_GT(std::abs(xWhenWiggling - lane), 1.0f) << "it wiggles again without having moved over";
    EXPECT_GT(head.Position().z - 0.6f, pastBlock) << "it never got past the block";
    EXPECT_TRUE(clear) << "the enemy went through the block";
    EXPECT_GT(wiggleMax - wiggleMin, 0.4f) << "its x stands still in the new lane";
}

// Every level starts its heads at height 0 on ground whose top face is at 0: they must rise to rest on it
// (half the head's height plus 0.1 above), before the run and during it, enemies too.
class HeadsOnTheGround : public ::testing::TestWithParam<std::string> {};

TEST_P(HeadsOnTheGround, RestAboveTheTopFaceTheyStartOn) {
    Play p;
    p.Launch();
    if (GetParam() != "TestRun") p.E().GetScenes().LoadSceneNow(GetParam());
    p.Steps(60);
    const auto heads = p.E().FindObjectsOfType<game::HeadOfSnake>();
    ASSERT_FALSE(heads.empty());
    for (game::HeadOfSnake* h : heads)
        EXPECT_NEAR(h->GetTransform().Position().y, 0.6f, 1e-3f) << h->Object().Name() << " before the run";
    p.HoldUntil([] { return false; }, 30);
    EXPECT_NEAR(game::SnakeController::Player->head->GetTransform().Position().y, 0.6f, 1e-3f) << "running";
}

INSTANTIATE_TEST_SUITE_P(Levels, HeadsOnTheGround,
                         ::testing::Values("TestRun", "Level1", "Level2", "Level3", "Level4", "Level5",
                                           "Level6", "Level7", "Level8", "Level9", "Level10"));

// A run through one pickup and one gate pair into the finish row, counted from the state dump: each
// moment sounds once (not once a frame its contact lasts), and every part shot lands with a sound.
TEST(LevelPlay, APickupAGateAndEachFinishShotPlayTheirSoundOnce) {
    namespace sounds = game::sounds;
    Play p;
    p.Launch();
    p.E().GetScenes().LoadSceneNow("TestSounds");
    p.Step(false);
    auto played = [&](std::string_view name) {
        return engine::DumpState(p.E())["sounds"]["played"].value(std::string(name), 0);
    };
    const int landedBefore = played(sounds::kFinishShot);
    auto* player = game::SnakeController::Player;
    ASSERT_NE(player, nullptr);
    auto parts = [&] { return static_cast<int>(player->segments.size()) + 1; };

    ASSERT_TRUE(p.HoldUntil([&] { return parts() == 2; }, 300)) << "the pickup was never taken";
    EXPECT_EQ(played(sounds::kPickup), 1);
    ASSERT_TRUE(p.HoldUntil([&] { return parts() == 4; }, 300)) << "the +2 gate was never passed";
    for (int i = 0; i < 30; ++i) p.Step(true); // the head goes on through the gate's collider
    EXPECT_EQ(played(sounds::kPickup), 1);
    EXPECT_EQ(played(sounds::kGoodGate), 1);
    EXPECT_EQ(played(sounds::kBadGate), 0);
    EXPECT_EQ(played(sounds::kFinishShot), landedBefore);

    ASSERT_TRUE(p.HoldUntil([&] { return p.Panel("CompletedPanel").ActiveSelf(); }, 1800)) << "no win";
    p.Steps(240); // the last part settles and the panel shows its multiplier
    EXPECT_EQ(played(sounds::kFinishShot) - landedBefore, 4);
    EXPECT_EQ(played(sounds::kMultiplierReveal), 1);
}
