#pragma once
// The executable's command line. Parse errors carry a message; the caller
// prints it with the usage and exits 2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Screen.hpp"

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    bool help = false;
    bool verbose = false;
    std::string dataDir;
    std::string sdkFile;
    std::string contentDir;
    std::string scene;
    std::string recordFile;
    std::string replayFile;
    std::string outDir;
    std::string dumpStateFile;
    std::optional<uint64_t> frames;
    std::optional<int> levels;
    std::optional<float> dt;
    std::optional<uint64_t> seed; // unset: 0, or a replay's own
    int screenshotEvery = 0;
    std::optional<engine::Screen> screen; // headless: the screen the game and the screenshots have
};

struct ParseResult {
    Options options;
    std::string error; // empty when the line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* Usage();
// The user's data folder: $XDG_DATA_HOME/snakedash, else ~/.local/share/snakedash.
std::string DefaultDataDir();

} // namespace app
