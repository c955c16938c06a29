#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/FailedPanelManager.hpp"
#include "game/progress/LevelOutcome.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;

namespace {

struct EndCase {
    const char* what;
    bool outcome; // a LevelOutcome beside the player's controller
    bool win;     // a finish row ahead, or an obstacle
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.what;
}

json WithoutOutcome(json player) {
    json kept = json::array();
    for (auto& c : player["components"])
        if (c["type"] != "LevelOutcome") kept.push_back(c);
    player["components"] = kept;
    return player;
}

size_t RootsNamed(SnakeWorld& w, const std::string& part) {
    size_t n = 0;
    for (auto& o : w.E().ActiveScene().Roots()) n += o->NameContains(part);
    return n;
}

} // namespace

class LevelEnd : public ::testing::TestWithParam<EndCase> {};

// The snake ends its run the same either way; what the end means for the level (screens,
// effects, events) comes from the LevelOutcome, and without one nothing of it happens.
TEST_P(LevelEnd, TheScreensEffectsAndEventsAreTheOutcomesAlone) {
    const EndCase& c = GetParam();
    SnakeWorld w(CaseName(c.what));
    json track =
        json::array({{{"name", "Completed"}, {"active", false}}, {{"name", "Failed"}, {"active", false}}});
    if (c.win) {
        track.push_back({{"template", "Ground"},
                         {"name", "Ground"},
                         {"position", {0, -0.5f, -2}},
                         {"scale", {8, 1, 16}}});
        track.push_back({{"template", "LevelEnd"}, {"name", "LevelEnd"}, {"position", {0, 0, 20}}});
    } else {
        track.push_back({{"template", "Obstacle"}, {"name", "Obstacle"}, {"position", {0, 0, 2}}});
    }
    json player = PlayerObject(json::object(), {{"completedPanel", "Completed"}, {"failedPanel", "Failed"}});
    w.Load(track, c.outcome ? player : WithoutOutcome(player));
    w.Step();
    w.StartRun();
    for (int i = 0; i < 1500 && !w.PlayerGone(); ++i) w.Step(true, 0);
    ASSERT_TRUE(w.PlayerGone()) << "the run never ended";
    w.Step();

    EXPECT_EQ(w.Named("StartPanel").ActiveSelf(), !c.outcome);
    EXPECT_EQ(w.Named("Completed").ActiveSelf(), c.outcome && c.win);
    EXPECT_EQ(w.Named("Failed").ActiveSelf(), c.outcome && !c.win);
    std::vector<std::string> events;
    if (c.outcome) events = {"Level_Started_1", c.win ? "Level_Completed_0" : "Level_Failed_0"};
    EXPECT_EQ(w.AnalyticsNames(), events);
    EXPECT_EQ(w.LogCount("Current_Level 1"), c.outcome ? 1u : 0u);
    EXPECT_EQ(w.LogCount("WON__1"), c.outcome && c.win ? 1u : 0u);
    EXPECT_EQ(RootsNamed(w, "Confetti"), c.outcome && c.win ? 1u : 0u);
    EXPECT_EQ(RootsNamed(w, "HitParticle"), c.outcome && !c.win ? 1u : 0u);
    // The pulse of the hit is the snake's own.
    EXPECT_EQ(w.LogCount("haptic preset Failure"), c.win ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Ends, LevelEnd,
                         ::testing::Values(EndCase{"won with an outcome", true, true},
                                           EndCase{"won without one", false, true},
                                           EndCase{"lost with an outcome", true, false},
                                           EndCase{"lost without one", false, false}),
                         [](const auto& info) { return CaseName(info.param.what); });

// Every level the game ships has its outcome beside the player's snake, wired to the level's
// own screens: a level without one could be played but never won or lost on screen.
TEST(LevelOutcome, EveryLevelOfTheBuildListHasOneBesideThePlayerWithItsThreeScreens) {
    SnakeWorld w("outcome-levels");
    int levels = 0;
    for (const std::string& name : w.E().GetScenes().BuildList()) {
        if (name.rfind("Level", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++levels;
        w.E().GetScenes().LoadSceneNow(name);
        ASSERT_NE(game::SnakeController::Player, nullptr);
        EXPECT_EQ(w.E().FindObjectsOfType<game::LevelOutcome>().size(), 1u);
        auto* outcome = game::SnakeController::Player->GetComponent<game::LevelOutcome>();
        ASSERT_NE(outcome, nullptr);
        ASSERT_NE(outcome->startPanel, nullptr);
        ASSERT_NE(outcome->completedPanel, nullptr);
        ASSERT_NE(outcome->failedPanel, nullptr);
        EXPECT_EQ(outcome->startPanel->Name(), "StartPanel");
        EXPECT_NE(outcome->completedPanel->GetComponent<game::CompletedPanelManager>(), nullptr);
        EXPECT_NE(outcome->failedPanel->GetComponent<game::FailedPanelManager>(), nullptr);
    }
    EXPECT_EQ(levels, 10);
}
