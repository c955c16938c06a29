// scripts/layers on small trees of its own: what it must refuse, naming file and line, and what it must let
// through.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TempFolder.hpp"
#include "tests/app/RunCommand.hpp"

namespace {

namespace fs = std::filesystem;

// One row of the table: a file to add to the tree, how to run the script on it, and the verdict.
// Besides holding the expected text, offence picks the branch of the test: non-null wants exit
// status 1, null wants 0 and no output.
struct LayersCase {
    const char* name;
    const char* file;     // path in the tree
    // The text is copied unchanged, so a row brings its own quotes or angle brackets and can put a
    // comment after the include, as the DesktopAds rows do.
    const char* includes; // what its third line includes, as written between #include and the line end
    bool standIns;        // run with --stand-ins
    const char* offence;  // what the output must name (FILE:3: ...), or nullptr when the tree passes
};

// Creates the parent folders first, because an ofstream does not make them. Opening truncates, so
// a second write to a path replaces the first. The unnamed stream closes at the end of its
// statement, which puts the text in the file before the script is started.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name; without
// it the struct would be shown as raw bytes. It must stay in the namespace of LayersCase to be
// found.
void PrintTo(const LayersCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state: the test body builds a new tree for the row it runs.
class Layers : public testing::TestWithParam<LayersCase> {};

// Builds the tree, runs the script on its root and compares exit status and output with the row.
// Refused and accepted includes share this body, so both kinds of row meet the same surroundings.
TEST_P(Layers, RefusesAnIncludeOutOfItsPlaceNamingFileAndLine) {
    const LayersCase& c = GetParam();
    testing_support::TempFolder tree("layers");
    const fs::path root = tree.Path();
    // Something on every floor to include; the file under test replaces its own if it is one of them.
    for (const char* header :
         {"engine/core/Engine.hpp", "engine/physics/PhysicsSystem.hpp", "engine/ui/Button.hpp",
          "engine/render/MeshRenderer.hpp", "engine/render/gl/GlRenderer.hpp", "engine/host/GlWindow.hpp",
          "app/Session.hpp", "sdk/Ads.hpp", "sdk/desktop/DesktopAds.hpp"})
        Write(root / header, "#pragma once\n");
    Write(root / c.file, std::string("#pragma once\n\n#include ") + c.includes + "\n");

    std::string out;
    // The script is reached from the test data folder, two levels up and into scripts, so the
    // result does not depend on the working directory.
    const std::string script = std::string(SNAKEDASH_TEST_DATA) + "/../../scripts/layers";
    // Joining stderr to stdout lets the offence be found on either stream, and makes an accepted
    // tree prove that both are silent.
    const int status = testing_support::RunCommand(
        "bash " + script + (c.standIns ? " --stand-ins " : " ") + root.string() + " 2>&1", out);
    if (c.offence) {
        EXPECT_EQ(status, 1) << out;
        // A search, not a comparison, so the script may print more around the offence. For
        // CoreIncludingSdl it looks for "engine/core/Input.cpp:3: core (floor 1) includes SDL".
        EXPECT_NE(out.find(std::string(c.file) + ":3: " + c.offence), std::string::npos) << out;
    } else {
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "");
    }
}

// Row names become the test name suffixes, so they must be unique and use only letters, digits and
// underscores. Some included headers, such as game/level/FinishLine.hpp, are never written to the
// tree: those rows expect a verdict from the path alone. The relative include "../ui/Button.hpp"
// in engine/anim must be reported in its resolved form, engine/ui/Button.hpp. The two
// GameNamingAStandIn rows differ only in the switch, so they show that it alone turns the name
// check on.
INSTANTIATE_TEST_SUITE_P(
    Includes, Layers,
    testing::Values(
        LayersCase{"CoreIncludingASystem", "engine/core/Scene.cpp", "\"engine/physics/PhysicsSystem.hpp\"",
                   false, "core (floor 1) includes engine/physics/PhysicsSystem.hpp, a floor above"},
        LayersCase{"SystemIncludingRender", "engine/physics/Collider.cpp",
                   "\"engine/render/MeshRenderer.hpp\"", false,
                   "physics (floor 2) includes engine/render/MeshRenderer.hpp, a floor above"},
        LayersCase{"SystemIncludingASibling", "engine/ui/Button.cpp", "\"engine/physics/PhysicsSystem.hpp\"",
                   false, "ui includes engine/physics/PhysicsSystem.hpp: floor-2 siblings"},
        LayersCase{"SystemIncludingASiblingByARelativePath", "engine/anim/Clip.cpp", "\"../ui/Button.hpp\"",
                   false, "anim includes engine/ui/Button.hpp: floor-2 siblings"},
        LayersCase{"RenderIncludingGl", "engine/render/FrameBuilder.cpp",
                   "\"engine/render/gl/GlRenderer.hpp\"", false,
                   "render (floor 3) includes engine/render/gl/GlRenderer.hpp, a floor above"},
        LayersCase{"EngineIncludingTheApp", "engine/host/GlWindow.cpp", "\"app/Session.hpp\"", false,
                   "host (floor 4) includes app/Session.hpp: the engine uses nothing outside engine/"},
        LayersCase{"CoreIncludingSdl", "engine/core/Input.cpp", "<SDL2/SDL.h>", false,
                   "core (floor 1) includes SDL"},
        LayersCase{"GameIncludingGl", "game/snake/Head.cpp", "\"engine/render/gl/GlRenderer.hpp\"", false,
                   "game includes engine/render/gl/GlRenderer.hpp"},
        LayersCase{"GameIncludingTheHost", "game/snake/Head.cpp", "\"engine/host/GlWindow.hpp\"", false,
                   "game includes engine/host/GlWindow.hpp"},
        LayersCase{"GameIncludingTheApp", "game/snake/Head.cpp", "\"app/Session.hpp\"", false,
                   "game includes app/Session.hpp"},
        LayersCase{"GameIncludingAStandIn", "game/services/Ads.cpp", "\"sdk/desktop/DesktopAds.hpp\"", false,
                   "game includes sdk/desktop/DesktopAds.hpp"},
        LayersCase{"GameNamingAStandInWithTheSwitch", "game/services/Ids.hpp",
                   "\"sdk/Ads.hpp\" // DesktopAds ids", true, "game names the desktop stand-in DesktopAds"},
        LayersCase{"GameFolderIncludingOneThatBuildsOnIt", "game/snake/Head.cpp",
                   "\"game/level/FinishLine.hpp\"", false,
                   "game/snake includes game/level/FinishLine.hpp, a folder that builds on it"},
        LayersCase{"GameServicesIncludingTheScreens", "game/services/Ads.cpp",
                   "\"game/progress/MoneyManager.hpp\"", false,
                   "game/services includes game/progress/MoneyManager.hpp, a folder that builds on it"},
        LayersCase{"SdkContractIncludingASystem", "sdk/Ads.cpp", "\"engine/ui/Button.hpp\"", false,
                   "sdk contract includes engine/ui/Button.hpp"},
        LayersCase{"SystemIncludingCore", "engine/ui/Button.cpp", "\"engine/core/Engine.hpp\"", false,
                   nullptr},
        LayersCase{"RenderIncludingTheSystems", "engine/render/FrameBuilder.cpp",
                   "\"engine/physics/PhysicsSystem.hpp\"", false, nullptr},
        LayersCase{"StoreIncludingSqlite", "engine/store/Store.cpp", "<sqlite3.h>", false, nullptr},
        LayersCase{"HostIncludingTheRenderer", "engine/host/GlWindow.cpp",
                   "\"engine/render/gl/GlRenderer.hpp\"", false,
                   "host includes engine/render/gl/GlRenderer.hpp: the host uses floors 1-2 only"},
        LayersCase{"HostIncludingRender", "engine/host/WindowInput.cpp", "\"engine/render/MeshRenderer.hpp\"",
                   false, "host includes engine/render/MeshRenderer.hpp: the host uses floors 1-2 only"},
        LayersCase{"HostIncludingGl", "engine/host/GlWindow.cpp", "<GLES3/gl3.h>", false, nullptr},
        LayersCase{"HostIncludingAudio", "engine/host/SdlAudioOutput.cpp", "\"engine/audio/Audio.hpp\"",
                   false, nullptr},
        LayersCase{"GameIncludingRenderComponents", "game/snake/Head.cpp",
                   "\"engine/render/MeshRenderer.hpp\"", false, nullptr},
        LayersCase{"GameNamingAStandInWithoutTheSwitch", "game/services/Ids.hpp",
                   "\"sdk/Ads.hpp\" // DesktopAds ids", false, nullptr},
        LayersCase{"GameFolderIncludingTheOnesBelow", "game/level/Gate.cpp",
                   "\"game/snake/SnakeController.hpp\" // and shared, services", false, nullptr},
        LayersCase{"TestsUsingEverything", "tests/engine/Any.cpp", "\"engine/render/gl/GlRenderer.hpp\"",
                   false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
