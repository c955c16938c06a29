#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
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
