#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/LevelCounter.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "tests/TempFolder.hpp"
#include "tests/TestContext.hpp"

namespace {

// A build list shaped like the game's: the splash, the loading scene, two levels.
std::string Content(const std::string& folder) {
    const std::filesystem::path dir = folder;
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"(["Splash", "2-Loading", "Level1", "Level2"])";
    for (const char* s : {"Splash", "2-Loading", "Level1", "Level2"})
        std::ofstream(dir / "scenes" / (std::string(s) + ".json")) << R"({"objects": []})";
    return dir.string();
}

} // namespace

TEST(LevelCounter, CountsEachLevelLeftForTheLoadingSceneAsWonOrLost) {
    const testing_support::TempFolder content("level-counter-content");
    testing_support::ContextOptions o;
    o.engine.contentDir = Content(content.Path());
    testing_support::TestContext runner(o);
    engine::SceneManager& scenes = runner.GetEngine().GetScenes();
    scenes.LoadBuildList();
    app::LevelCounter counter;
    // Splash, loading, a level won (its screen advances "Current_Level" before the loading scene),
    // loading, the next level lost and retried, loading, the same level.
    const struct {
        const char* scene;
        int currentLevel; // stored as the scene comes up
        int won, lost;
    } steps[] = {{"Splash", 0, 0, 0}, {"2-Loading", 0, 0, 0}, {"Level1", 0, 0, 0}, {"2-Loading", 1, 1, 0},
                 {"Level2", 1, 1, 0}, {"2-Loading", 1, 1, 1}, {"Level2", 1, 1, 1}, {"Level2", 1, 1, 1},
                 {"Splash", 1, 1, 1}, {"2-Loading", 1, 1, 1}};
    for (const auto& s : steps) {
        engine::Settings(runner.GetEngine()).SetInt("Current_Level", s.currentLevel);
        scenes.LoadSceneNow(s.scene);
        runner.Step();
        counter.Observe(runner.GetEngine());
        EXPECT_EQ(counter.Won(), s.won) << "after " << s.scene;
        EXPECT_EQ(counter.Lost(), s.lost) << "after " << s.scene;
        EXPECT_EQ(counter.Finished(), s.won + s.lost) << "after " << s.scene;
    }
}
