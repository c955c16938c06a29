#include <gtest/gtest.h>

#include <ostream>

#include "engine/anim/Animation.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/game/progress/ProgressWorld.hpp"

using namespace progress_test;
using engine::Vec3;

namespace {

// The player's snake at the origin, the finish line at z, and the level bar of the game's content.
struct BarWorld {
    ProgressWorld w;

    explicit BarWorld(float finishZ, int currentLevel = 0, int level = 1) {
        w.Settings().SetInt("Current_Level", currentLevel);
        w.Settings().SetInt("Level", level);
        w.Load({ServicesObject(),
                {{"name", "Player"},
                 {"components",
                  {{{"type", "SnakeController"},
                    {"headPrefab", "SnakeHead"},
                    {"segmentPrefab", "SnakeSegment"}}}}},
                {{"name", "Finish"}, {"tag", "FinishLine"}, {"position", {0, 0, finishZ}}},
                {{"name", "Canvas"},
                 {"components", {{{"type", "Canvas"}}}},
                 {"children", {{{"template", "LevelProgressBar"}, {"name", "Bar"}}}}}});
        w.Step();
    }
    float Fill() { return w.On<engine::ImageWidget>("Canvas/Bar/Bar").FillAmount(); }
    void HeadTo(Vec3 p) {
        game::links::Player->head->GetTransform().SetPosition(p);
        w.Step();
    }
};

} // namespace

TEST(ProgressBar, ShowsTheLevelsAndFillsByTheStraightDistanceLeftUntilTheHeadReachesTheLine) {
    BarWorld b(20, 0, 1);
    EXPECT_EQ(b.w.Text("Canvas/Bar/Current"), "1");  // "Current_Level" + 1: the level being played
    EXPECT_EQ(b.w.Text("Canvas/Bar/Bar/Next"), "2"); // "Level" + 1: the next one
    EXPECT_EQ(b.Fill(), 0.0f);
    b.HeadTo({0, 0, 10}); // before 0.2 s: not yet followed
    EXPECT_EQ(b.Fill(), 0.0f);
    b.HeadTo({0, 0, 0});
    b.w.RunSeconds(0.25f);

    b.HeadTo({0, 0, 10});
    EXPECT_NEAR(b.Fill(), 0.5f, 1e-5f);
    b.HeadTo({0, 0, 15});
    EXPECT_NEAR(b.Fill(), 0.75f, 1e-5f);
    b.HeadTo({-30, 0, 1}); // sideways, further than at the start: empty, not negative
    EXPECT_EQ(b.Fill(), 0.0f);
    b.HeadTo({0, 0, 20}); // reached: the bar keeps its last fill from here on
    EXPECT_EQ(b.Fill(), 1.0f);
    b.HeadTo({0, 0, 10});
    EXPECT_EQ(b.Fill(), 1.0f);
}

TEST(ProgressBar, AHeadStandingOnTheLineShowsFullInsteadOfDividingByZero) {
    BarWorld b(0);
    b.w.RunSeconds(0.3f);
    EXPECT_EQ(b.Fill(), 1.0f);
}

struct LineCase {
    const char* name;
    int level;
    float fillSpeed;
    int marks;       // marks shown, from the first
    int playing;     // the mark playing its clip, from 1; 0 for none
    float atStart;   // fill right after activation
    float nextFrame; // fill one frame later
    int firstNumber; // the number the first circle reads
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelLine : public ::testing::TestWithParam<LineCase> {};

// Five circles, fill amounts 0, 0.1, 0.3, 0.5, 0.7, 0.9.
TEST_P(LevelLine, MarksTheLevelsReachedAndEasesFromOneAmountToTheNext) {
    const LineCase& c = GetParam();
    ProgressWorld w;
    w.Settings().SetInt("Level", c.level);
    w.Load({{{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}}}},
             {"children",
              {{{"template", "LevelLine"},
                {"name", "Line"},
                {"overrides", {{"LineLevelProgressBar.fillSpeed", c.fillSpeed}}}}}}}});
    auto& line = w.On<engine::ImageWidget>("Canvas/Line/Line");
    EXPECT_NEAR(line.FillAmount(), c.atStart, 1e-6f);
    w.Step();
    EXPECT_NEAR(line.FillAmount(), c.nextFrame, 1e-6f);
    for (int i = 1; i <= 5; ++i) {
        const std::string circle = "Canvas/Line/Circle" + std::to_string(i);
        EXPECT_EQ(w.Text(circle + "/Number"), std::to_string(c.firstNumber + i - 1)) << "circle " << i;
        engine::SceneObject& done = w.Named(circle + "/Done");
        EXPECT_EQ(done.ActiveSelf(), i <= c.marks) << "mark " << i;
        EXPECT_EQ(done.GetComponent<engine::Animation>()->IsPlaying(), i == c.playing) << "mark " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelLine,
    ::testing::Values(LineCase{"LevelThreeJumpsToItsAmount", 3, 2, 3, 3, 0.3f, 0.5f, 1},
                      LineCase{"ATenthOfTheGapAFrame", 3, 0.1f, 3, 3, 0.3f, 0.32f, 1},
                      LineCase{"FrozenAtZeroSpeed", 1, 0, 1, 1, 0, 0, 1},
                      LineCase{"TheLastCircle", 5, 2, 5, 5, 0.7f, 0.9f, 1},
                      // Past the last circle the line shows the run of five the level is in, 6 to 10,
                      // 11 to 15, ..., numbered for it and filled as 1 to 5 are.
                      LineCase{"TheSecondOfTheNextRun", 7, 2, 2, 2, 0.1f, 0.3f, 6},
                      LineCase{"TheLastOfTheNextRun", 10, 2, 5, 5, 0.7f, 0.9f, 6},
                      LineCase{"TheFirstOfTheThirdRun", 11, 2, 1, 1, 0, 0.1f, 11},
                      LineCase{"FarOn", 9999, 0.1f, 4, 4, 0.5f, 0.52f, 9996}),
    [](const auto& info) { return std::string(info.param.name); });
