#pragma once
// What one run of the game is given: the executable parses it from its command line
// (CommandLine.hpp), tests build it. Each part takes what it needs: the engine its own
// options, the stepper the data folder and the frame time, the session the stand-ins'
// behaviour and the sounds, the executable the rest.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"

namespace engine {
class Audio;
}

namespace app {

struct RunOptions {
    // Content folders (default: the source tree's content/), the seed of every random draw, and
    // whether the log echoes its lines (the executable's does; a test's stays quiet).
    engine::EngineOptions engine{.contentDir = {}, .contentOverlay = {}, .seed = 0, .echoLog = false};
    std::string dataDir; // settings store, analytics log; empty: settings in memory, analytics not written
    std::string sdkFile; // the stand-ins' behaviour; empty: every service online and filling
    float dt = 1.0f / 60.0f; // fixed frame time headless
    // The game's effects rendered already (by game::sounds::Define), shared instead of rendered again;
    // it must outlive the session. Null: the session renders its own.
    const engine::Audio* sounds = nullptr;

    // The executable's own: how the run is played and what it leaves behind.
    bool headless = false;
    bool autoplay = false;
    bool help = false;
    bool verbose = false;
    bool seedGiven = false; // --seed was given, so a replay's own does not apply
    std::string scene;      // empty: a replay's own, or the build list's first
    std::string recordFile;
    std::string replayFile;
    std::string outDir;
    std::string dumpStateFile;
    std::optional<uint64_t> frames;
    std::optional<int> levels;
    int screenshotEvery = 0;
    int firstFrameFd = -1; // told "first frame" once the first frame is drawn and shown; -1: none
    std::optional<engine::Screen> screen; // headless: the screen the game and the screenshots have
};

} // namespace app
