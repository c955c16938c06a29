// Every file of the game's content folder loads: scenes (and run their first
// frames), templates, resources, clips, materials and the stand-ins' behaviours.
// The files are the ones on disk, so a new one is covered the day it is added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Session.hpp"
#include "engine/anim/AnimationClip.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/services/ServiceStartup.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = SNAKEDASH_CONTENT_DIR;

// Returns file names without the extension, which is the form the loaders take. Subfolders are not
// searched, and the names are sorted because directory iteration has no fixed order.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kContent / folder))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ErrorLines(engine::Engine& e) {
    // Only lines of level Error count, so a warning doesn't fail a test.
    std::vector<std::string> out;
    for (const auto& line : e.GetLog().Lines())
        if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    return out;
}

} // namespace

TEST(Content, EveryFileOfTheContentFolderLoads) {
    app::Session session{app::RunOptions{}};
    engine::Engine& e = session.GetEngine();
    using Loader = std::function<void(const std::string&)>;
    const struct {
        const char* folder;
        Loader load;
    } kinds[] = {
        // A scene in a session of its own, as the game starts it, with a few frames for the first steps.
        {"scenes",
         [](const std::string& name) {
             // The flag is static and outlives a session, so it is cleared here for each scene,
             // even when the one before threw ahead of the reset at the end.
             game::ServiceStartup::isInitialized = false;
             app::Session own{app::RunOptions{}};
             own.Start(name);
             own.Stepper().Run(5);
             const auto errors = ErrorLines(own.GetEngine());
             // Logged errors become an exception so that the loop's catch reports them like a
             // failed load; only the first is quoted.
             if (!errors.empty()) throw std::runtime_error("logged: " + errors.front());
             game::ServiceStartup::isInitialized = false;
         }},
        {"templates", [&](const std::string& name) { e.GetResources().GetTemplate(name); }},
        {"resources", [&](const std::string& name) { e.GetResources().Load(name); }},
        {"clips", [&](const std::string& name) { engine::AnimationClip::Load(e, name); }},
        {"materials", [&](const std::string& name) { e.GetResources().GetMaterial(name); }},
        {"sdk",
         [](const std::string& name) { sdk::LoadBehaviour((kContent / "sdk" / (name + ".json")).string()); }},
    };
    for (const auto& kind : kinds) {
        const auto names = NamesIn(kind.folder);
        // Without this check an empty folder would pass, since the loop below would have nothing
        // to load.
        EXPECT_FALSE(names.empty()) << kind.folder;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(kind.folder) + "/" + name);
            try {
                kind.load(name);
            } catch (const std::exception& ex) {
                // A non-fatal failure lets the remaining files load, so one run reports every file
                // that throws, each with its folder and name from the trace.
                ADD_FAILURE() << ex.what();
            }
        }
    }
    // Catches errors that the shared engine logged without throwing. Scenes ran in engines of
    // their own and were checked there.
    EXPECT_EQ(ErrorLines(e), std::vector<std::string>{});
}

TEST(Content, TheBuildListIsTheSplashTheLoadingSceneAndTenLevels) {
    app::Session session{app::RunOptions{}};
    const auto& list = session.GetEngine().GetScenes().BuildList();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0], "Splash");
    EXPECT_EQ(list[1], "2-Loading");
    // The two entries before the levels shift the numbering by one: index 2 is "Level1" and index
    // 11 is "Level10".
    for (size_t i = 2; i < list.size(); ++i) {
        EXPECT_EQ(list[i], "Level" + std::to_string(i - 1));
        EXPECT_TRUE(fs::exists(kContent / "scenes" / (list[i] + ".json"))) << list[i];
    }
}
