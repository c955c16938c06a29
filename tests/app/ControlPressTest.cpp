// A finger on the first level's start screen, through the run loop as the window
// gives it: a press lands somewhere, shakes by a pixel or two over a few frames
// as a finger does, or drags, and lifts. A press that lands on a service's control
// belongs to it, one on a button to the button unless it drags away; one that
// lands anywhere else starts the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/app/StartScreen.hpp"

using engine::Vec2;
using start_screen::StartScreen;

TEST(ControlPress, AShakyPressOnAnUpgradeBuysItAndLeavesTheStartScreen) {
    StartScreen s;
    ASSERT_EQ(s.E().GetScenes().ActiveName(), "Level1");
    ASSERT_FALSE(s.RunStarted());
    const size_t parts = game::links::Player->segments.size();
    s.Press(s.OnButton(0));
    EXPECT_EQ(s.Stored("LengthLevel"), 2);
    EXPECT_EQ(s.Stored("Money"), 950);
    EXPECT_FALSE(s.RunStarted()) << "the press on the button started the run";
    EXPECT_TRUE(s.StartPanelShown());
    EXPECT_EQ(s.Started(), 0);
    // The next purchases go through too, each once.
    s.Press(s.OnButton(0));
    s.Press(s.OnButton(1));
    EXPECT_EQ(s.Stored("LengthLevel"), 3);
    EXPECT_EQ(s.Stored("IncomeLevel"), 2);
    EXPECT_EQ(s.Stored("Money"), 1000 - 50 - 100 - 90);
    EXPECT_EQ(game::links::Player->segments.size(), parts + 2);
    EXPECT_FALSE(s.RunStarted());
    EXPECT_EQ(s.Started(), 0);
    EXPECT_EQ(s.HeadX(), 0.0f);
    // The same finger off the buttons starts the run and steers.
    s.Press(s.OffControls());
    EXPECT_TRUE(s.RunStarted());
    EXPECT_FALSE(s.StartPanelShown());
    EXPECT_EQ(s.Started(), 1);
    EXPECT_NE(s.HeadX(), 0.0f);
}

// A path of the finger from where it lands on the length card, one point a frame: steps of step
// pixels out to reach, then (when back) the same way home.
std::vector<Vec2> Path(Vec2 step, int frames, bool back = false) {
    std::vector<Vec2> path;
    for (int i = 1; i <= frames; ++i) path.push_back(step * static_cast<float>(i));
    if (back)
        for (int i = frames - 1; i >= 0; --i) path.push_back(step * static_cast<float>(i));
    return path;
}

struct DragCase {
    const char* name;
    std::vector<Vec2> path;
    bool buys;   // the length upgrade was bought
    bool starts; // the run started
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class DragFromAnUpgrade : public testing::TestWithParam<DragCase> {};

// The slop is 24 px in this window: a finger that stays within it taps, one that goes past drags.
TEST_P(DragFromAnUpgrade, BuysOnlyWhenTheFingerStayedNearWhereItLanded) {
    const DragCase& c = GetParam();
    StartScreen s;
    ASSERT_FALSE(s.RunStarted());
    s.Trace(s.OnButton(0), c.path);
    EXPECT_EQ(s.Stored("LengthLevel"), c.buys ? 2 : 1);
    EXPECT_EQ(s.Stored("Money"), c.buys ? 950 : 1000);
    EXPECT_EQ(s.RunStarted(), c.starts);
    EXPECT_EQ(s.Started(), c.starts ? 1 : 0);
    EXPECT_EQ(s.StartPanelShown(), !c.starts);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DragFromAnUpgrade,
    testing::Values(DragCase{"SidewaysAcrossTheScreen", Path({12, 0}, 20), false, true},
                    DragCase{"OutAndBackToTheCard", Path({12, 0}, 10, true), false, true},
                    // Five times a resting finger's shake, still a tap.
                    DragCase{"CreepingWithinTheSlop", Path({1, 1}, 10, true), true, false},
                    // Past the slop but not sideways: no purchase, and nothing to steer with.
                    DragCase{"Upwards", Path({0, 12}, 20), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The phone's system takes the touch (a notification shade, an edge gesture, a call): the card under
// the finger is not bought, and the next tap on it is.
TEST(ControlPress, ACancelledTapOnAnUpgradeBuysNothing) {
    StartScreen s;
    const Vec2 card = s.OnButton(0);
    s.Frame(true, card);
    s.Frame(true, card + Vec2(1, 0));
    s.Frame(false, card, true);
    for (int i = 0; i < 3; ++i) s.Frame(false, card);
    EXPECT_EQ(s.Stored("LengthLevel"), 1);
    EXPECT_EQ(s.Stored("Money"), 1000);
    // Taken away in the frame a new press lands on the card: that press is a tap of its own.
    s.Frame(true, card);
    s.Frame(true, card, true);
    s.Frame(false, card);
    EXPECT_EQ(s.Stored("LengthLevel"), 2);
    EXPECT_EQ(s.Stored("Money"), 950);
    s.Press(card);
    EXPECT_EQ(s.Stored("LengthLevel"), 3);
    EXPECT_FALSE(s.RunStarted());
    EXPECT_TRUE(s.StartPanelShown());
}

TEST(ControlPress, ADragFromASwitchOnTheSettingsPanelNeitherSwitchesNorReachesTheGame) {
    StartScreen s;
    s.Press(s.OnButton("ShowOrHide"));
    s.Trace(s.OnButton("SwitchSound"), Path({12, 0}, 20));
    EXPECT_EQ(s.Stored("Sound"), 1);
    EXPECT_FALSE(s.RunStarted()) << "a drag on the open panel started the run behind it";
    EXPECT_EQ(s.Started(), 0);
    s.Press(s.OnButton("SwitchSound"));
    EXPECT_EQ(s.Stored("Sound"), 0);
    EXPECT_FALSE(s.RunStarted());
}

struct ServiceCase {
    const char* name;
    const char* sdk;                        // behaviour of the stand-ins
    std::function<void(StartScreen&)> up;   // puts the service on screen
    const char* control;                    // the text of the control pressed
    std::function<bool(StartScreen&)> gone; // the service went away
    friend void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }
};

class ServiceControlPress : public testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceControlPress, NeitherSteersNorStartsTheRun) {
    const ServiceCase& c = GetParam();
    StartScreen s(c.sdk);
    ASSERT_EQ(s.E().GetScenes().ActiveName(), "Level1");
    if (c.up) c.up(s);
    s.Press(s.OnOverlay(c.control));
    EXPECT_TRUE(c.gone(s));
    EXPECT_FALSE(s.RunStarted()) << "the press on the service's control started the run";
    EXPECT_TRUE(s.StartPanelShown());
    EXPECT_EQ(s.Started(), 0);
    EXPECT_EQ(s.HeadX(), 0.0f);
    s.Press(s.OffControls());
    EXPECT_TRUE(s.RunStarted());
    EXPECT_EQ(s.Started(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ServiceControlPress,
    testing::Values(ServiceCase{"AdClose", "", [](StartScreen& s) { s.ShowInterstitial(); }, "X",
                                [](StartScreen& s) {
                                    return !s.session.StandIns().GetDesktopAds().FullScreen().has_value();
                                }},
                    ServiceCase{"ConsentAccept", R"({"consent": {"status": "required"}})", nullptr, "Accept",
                                [](StartScreen& s) {
                                    return !s.session.StandIns().GetDesktopConsent().DialogOpen();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });
