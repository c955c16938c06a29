#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/ImageWidget.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/progress/ProgressWorld.hpp"

using namespace progress_test;

TEST(FailedScreen, RetryClosesTheBigBannerAndGoesToTheLoadingSceneWithNoCounterChanged) {
    ProgressWorld w;
    for (auto [key, value] : {std::pair{"Level", 4}, {"Current_Level", 3}, {"Money", 90}})
        w.Settings().SetInt(key, value);
    w.Load({ServicesObject(true),
            {{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}}}},
             {"children", {{{"template", "FailedPanel"}, {"name", "Failed"}, {"active", false}}}}}});
    w.Run(3);
    game::links::Ads->RequestBigBanner(); // as the loss does
    w.Named("Canvas/Failed").SetActive(true);
    w.RunSeconds(0.6f); // retry comes up a beat after the screen
    ASSERT_EQ(w.Ads().VisibleBanners().size(), 1u);

    ASSERT_TRUE(w.Press("Canvas/Failed/Content/RetryButton"));
    EXPECT_EQ(w.LogCount("Restart"), 1u);
    EXPECT_TRUE(w.Ads().VisibleBanners().empty());
    w.Step();
    EXPECT_EQ(w.Active(), "2-Loading");
    EXPECT_EQ(w.Stored("Level"), 4);
    EXPECT_EQ(w.Stored("Current_Level"), 3);
    EXPECT_EQ(w.Stored("Money"), 90);
}

namespace {

// A decision screen with texts for levels 1 to 4 and a timer that shows after 1 s.
json DecisionScene(json overrides = json::object()) {
    if (!overrides.contains("DecisionPanelManager.firstDecisions"))
        overrides["DecisionPanelManager.firstDecisions"] = {"a1", "a2", "a3", "a4"};
    if (!overrides.contains("DecisionPanelManager.secondDecisions"))
        overrides["DecisionPanelManager.secondDecisions"] = {"b1", "b2", "b3", "b4"};
    return {
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children", {{{"template", "DecisionPanel"}, {"name", "Decision"}, {"overrides", overrides}}}}}};
}

struct DecisionCase {
    const char* name;
    int level;
    json overrides;
    const char* first; // "" keeps the authored empty text
    const char* second;
};

void PrintTo(const DecisionCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

class DecisionTexts : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTexts, PickTheLevelsEntryAndStopAtAListTooShortWhileTheTimerIsScheduledEitherWay) {
    const DecisionCase& c = GetParam();
    ProgressWorld w;
    w.Settings().SetInt("Level", c.level);
    w.Load(DecisionScene(c.overrides));
    w.Step();
    EXPECT_EQ(w.Text("Canvas/Decision/FirstChoice"), c.first);
    EXPECT_EQ(w.Text("Canvas/Decision/SecondChoice"), c.second);
    EXPECT_FALSE(w.Named("Canvas/Decision/Timer").ActiveSelf());
    w.RunSeconds(0.95f);
    EXPECT_FALSE(w.Named("Canvas/Decision/Timer").ActiveSelf());
    w.RunSeconds(0.1f);
    EXPECT_TRUE(w.Named("Canvas/Decision/Timer").ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DecisionTexts,
    ::testing::Values(
        DecisionCase{"LevelOne", 1, json::object(), "a1", "b1"},
        DecisionCase{"LevelFour", 4, json::object(), "a4", "b4"},
        DecisionCase{"FirstListTooShort", 3, {{"DecisionPanelManager.firstDecisions", {"a1", "a2"}}}, "", ""},
        DecisionCase{"SecondListTooShort", 3, {{"DecisionPanelManager.secondDecisions", {"b1"}}}, "a3", ""},
        DecisionCase{"PastTheLists", 5, json::object(), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountDownTimer, ShowsWholeSecondsEmptiesAndColoursItsImageThenHidesItselfAfterTheCount) {
    ProgressWorld w;
    // Black when empty to white when full: the colour of a fill f is (f, f, f).
    w.Load(DecisionScene(
        {{"DecisionPanelManager.enableTimerAfterSeconds", 0},
         {"Timer:CountDownTimer.colorPalette", {{"colors", {{0, "#000000"}, {1, "#FFFFFF"}}}}}}));
    w.Step(); // the decision screen shows the timer at once; its count starts next frame
    engine::SceneObject& timer = w.Named("Canvas/Decision/Timer");
    ASSERT_TRUE(timer.ActiveSelf());
    auto& image = w.On<engine::ImageWidget>("Canvas/Decision/Timer/Fill");

    std::vector<std::pair<std::string, int>> labels; // each label and for how many frames
    int frames = 0;
    float lastFill = 1.0f;
    while (timer.ActiveSelf() && frames < 400) {
        w.Step();
        ++frames;
        const std::string text = w.Text("Canvas/Decision/Timer/Seconds");
        if (labels.empty() || labels.back().first != text)
            labels.push_back({text, 1});
        else
            ++labels.back().second;
        const float fill = image.FillAmount();
        EXPECT_LE(fill, lastFill);
        EXPECT_NEAR(image.color.r, fill, 1e-5f);
        lastFill = fill;
    }
    EXPECT_EQ(lastFill, 0.0f);
    ASSERT_EQ(labels.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(labels[static_cast<size_t>(i)].first, std::to_string(5 - i));
    EXPECT_NEAR(labels[0].second, 30, 1); // 5 while 4.5 or more remain
    EXPECT_NEAR(labels[1].second, 60, 1);
    EXPECT_NEAR(frames, 301, 1); // hidden on the frame after the count reaches 0

    // Shown again, it has no time left: the next frame hides it.
    timer.SetActive(true);
    w.Step();
    EXPECT_FALSE(timer.ActiveSelf());
}
