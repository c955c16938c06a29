#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/StateDump.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/FailedPanelManager.hpp"
#include "game/progress/LevelOutcome.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;

namespace {

// Where the scene sets the three panels.
enum class Panels { OnTheOutcome, OnTheController, Nowhere };

struct EndCase {
    const char* what;
    Panels panels;
    bool win; // a finish row ahead, or an obstacle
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

const json kPanels = {
    {"startPanel", "StartPanel"}, {"completedPanel", "Completed"}, {"failedPanel", "Failed"}};

json PlayerFor(Panels panels) {
    switch (panels) {
    case Panels::OnTheOutcome:
        return PlayerObject(json::object(), kPanels);
    case Panels::OnTheController:
        // As the snake controller's own fields lay them out, with no outcome in the scene.
        return WithoutOutcome(PlayerObject(kPanels));
    case Panels::Nowhere:
        break;
    }
    return WithoutOutcome(PlayerObject());
}

} // namespace

class LevelEnd : public ::testing::TestWithParam<EndCase> {};

// The snake ends its run the same either way; what the end means for the level (screens,
// effects, events) comes from the LevelOutcome, working from the panels set on it or on the
// controller, and without panels or an outcome nothing of it happens.
TEST_P(LevelEnd, TheScreensEffectsAndEventsAreTheOutcomesAlone) {
    const EndCase& c = GetParam();
    const bool shown = c.panels != Panels::Nowhere;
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
    w.Load(track, PlayerFor(c.panels));
    w.Step();
    w.StartRun();
    for (int i = 0; i < 1500 && !w.PlayerGone(); ++i) w.Step(true, 0);
    ASSERT_TRUE(w.PlayerGone()) << "the run never ended";
    w.Step();

    EXPECT_EQ(w.Named("StartPanel").ActiveSelf(), !shown);
    EXPECT_EQ(w.Named("Completed").ActiveSelf(), shown && c.win);
    EXPECT_EQ(w.Named("Failed").ActiveSelf(), shown && !c.win);
    std::vector<std::string> events;
    if (shown) events = {"Level_Started_1", c.win ? "Level_Completed_0" : "Level_Failed_0"};
    EXPECT_EQ(w.AnalyticsNames(), events);
    EXPECT_EQ(w.LogCount("Current_Level 1"), shown ? 1u : 0u);
    EXPECT_EQ(w.LogCount("WON__1"), shown && c.win ? 1u : 0u);
    EXPECT_EQ(RootsNamed(w, "Confetti"), shown && c.win ? 1u : 0u);
    EXPECT_EQ(RootsNamed(w, "HitParticle"), shown && !c.win ? 1u : 0u);
    // The pulse of the hit is the snake's own.
    EXPECT_EQ(w.LogCount("haptic preset Failure"), c.win ? 0u : 1u);
    if (!c.win && shown) {
        // The water test reports a loss every frame: once the failed screen is up a repeat adds nothing.
        w.E().FindObjectOfType<game::LevelOutcome>()->Lost(engine::Vec3(0, 0, 0));
        EXPECT_EQ(RootsNamed(w, "HitParticle"), 1u);
        EXPECT_EQ(w.AnalyticsNames(), events);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LevelEnd,
    ::testing::Values(EndCase{"won with panels on the outcome", Panels::OnTheOutcome, true},
                      EndCase{"won with panels on the controller", Panels::OnTheController, true},
                      EndCase{"won without panels", Panels::Nowhere, true},
                      EndCase{"lost with panels on the outcome", Panels::OnTheOutcome, false},
                      EndCase{"lost with panels on the controller", Panels::OnTheController, false},
                      EndCase{"lost without panels", Panels::Nowhere, false}),
    [](const auto& info) { return CaseName(info.param.what); });

// The controller's panels come after its enemy colours and before its state, as its fields are
// laid out, and the dump shows them so.
TEST(LevelOutcome, TheControllersPanelsAreDumpedInTheirPlaceAmongItsFields) {
    SnakeWorld w("outcome-dump");
    w.Load(json::array({{{"name", "Completed"}, {"active", false}}, {{"name", "Failed"}, {"active", false}}}),
           WithoutOutcome(PlayerObject(kPanels)));
    w.Step();
    const auto fields = engine::DumpObject(w.Named("Player"))["components"][0]["fields"];
    std::vector<std::string> names;
    for (const auto& [name, value] : fields.items()) names.push_back(name);
    const auto at = std::find(names.begin(), names.end(), "enemyBadColor");
    ASSERT_GE(std::distance(at, names.end()), 5);
    EXPECT_EQ(std::vector<std::string>(at, at + 5),
              (std::vector<std::string>{"enemyBadColor", "startPanel", "completedPanel", "failedPanel",
                                        "segments"}));
    EXPECT_EQ(fields["startPanel"], "StartPanel");
    EXPECT_EQ(fields["completedPanel"], "Completed");
    EXPECT_EQ(fields["failedPanel"], "Failed");
}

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
        ASSERT_NE(game::links::Player, nullptr);
        EXPECT_EQ(w.E().FindObjectsOfType<game::LevelOutcome>().size(), 1u);
        auto* outcome = game::links::Player->GetComponent<game::LevelOutcome>();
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
