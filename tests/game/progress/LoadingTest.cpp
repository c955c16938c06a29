#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>

#include "engine/ui/ImageWidget.hpp"
#include "tests/TempFolder.hpp"
#include "tests/game/progress/ProgressWorld.hpp"

using namespace progress_test;

namespace {

// The game's splash and loading scenes before ten empty level scenes "L1" to "L10" (build
// indexes 2 to 11).
std::string TenLevelsOverlay(const std::string& dir) {
    std::filesystem::create_directories(dir + "/scenes");
    json build = {"Splash", "2-Loading"};
    for (int n = 1; n <= 10; ++n) {
        const std::string name = std::string("L").append(std::to_string(n));
        build.push_back(name);
        std::ofstream(dir + "/scenes/" + name + ".json") << json{{"objects", json::array()}}.dump();
    }
    std::ofstream(dir + "/build.json") << build.dump();
    return dir;
}

struct LoadingWorld {
    testing_support::TempFolder content{"ten-levels"}; // first: the world reads scenes from it to the end
    ProgressWorld w;
    std::vector<std::string> labels; // the percentage at each frame's end, while the bar is up

    explicit LoadingWorld(uint64_t seed = 0) : w(Options(content.Path(), seed)) {
        w.E().SetRenderHook([this] {
            engine::SceneObject* root = w.E().ActiveScene().FindByName("Percent");
            if (root) labels.push_back(root->GetComponent<engine::TextWidget>()->text);
        });
    }
    static ProgressWorldOptions Options(const std::string& dir, uint64_t seed) {
        ProgressWorldOptions o;
        o.contentOverlay = TenLevelsOverlay(dir);
        o.seed = seed;
        return o;
    }
    // Opens the scene and steps until another replaces it; the frames that took.
    int LoadThrough(const std::string& scene) {
        labels.clear();
        w.E().GetScenes().LoadSceneNow(scene);
        int frames = 0;
        while (w.Active() == scene && frames < 1000) {
            w.Step();
            ++frames;
        }
        return frames;
    }
    int Index() { return w.E().GetScenes().ActiveBuildIndex(); }
};

} // namespace

TEST(LevelLoading, TheLevelSceneAppearsOnTheTwoHundredAndFirstFrameWhateverTheLoadsPace) {
    for (const char* scene : {"Splash", "2-Loading"}) {
        LoadingWorld l;
        EXPECT_EQ(l.LoadThrough(scene), 201) << scene;
        ASSERT_EQ(l.labels.size(), 201u);
        EXPECT_EQ(l.labels[0], "1%");
        EXPECT_EQ(l.labels[99], "50%");
        EXPECT_EQ(l.labels[199], "100%"); // frame 200: just below 1, still held
        EXPECT_EQ(l.labels[200], "100%"); // frame 201: past 1, let through
        EXPECT_EQ(l.Index(), 2);
    }
}

TEST(LevelLoading, TheBarFollowsTheShownProgress) {
    LoadingWorld l;
    l.w.E().GetScenes().LoadSceneNow("2-Loading");
    l.w.Run(100);
    EXPECT_NEAR(l.w.On<engine::ImageWidget>("Canvas/BarTrack/Bar").FillAmount(), 0.5f, 1e-5f);
}

TEST(LevelLoading, OnlyTheSplashReportsItself) {
    LoadingWorld l;
    l.LoadThrough("Splash");
    l.LoadThrough("2-Loading");
    EXPECT_EQ(l.w.analytics.Names(), std::vector<std::string>{"Splash"});
    EXPECT_EQ(l.w.LogCount("Banner"), 1u);
}

struct ChoiceCase {
    const char* name;
    int currentLevel; // -1: absent
    std::set<int> indexes;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelSceneChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LevelSceneChoice, ComesFromTheStoredCurrentLevelAndIsDrawnAnewFromTheEleventhOn) {
    const ChoiceCase& c = GetParam();
    LoadingWorld l;
    if (c.currentLevel >= 0) l.w.Settings().SetInt("Current_Level", c.currentLevel);
    std::set<int> seen;
    l.LoadThrough("Splash");
    seen.insert(l.Index());
    for (int i = 0; i < 40; ++i) { // retries and later levels go through the loading scene
        l.LoadThrough("2-Loading");
        seen.insert(l.Index());
    }
    EXPECT_EQ(seen, c.indexes);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSceneChoice,
                         ::testing::Values(ChoiceCase{"FirstLaunch", -1, {2}}, ChoiceCase{"Zero", 0, {2}},
                                           ChoiceCase{"Nine", 9, {11}},
                                           // The fifth to ninth levels come back; the first four and the
                                           // tenth do not.
                                           ChoiceCase{"Ten", 10, {6, 7, 8, 9, 10}},
                                           ChoiceCase{"Fifteen", 15, {6, 7, 8, 9, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });
