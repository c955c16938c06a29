// Bytes as a replay, played: the header and frame lines are read with the
// replay format's own parsers and played through a session and its run loop,
// headless and without drawing, for at most kMaxFrames frames. A frame line
// that does not read is left out rather than refusing the whole input (the
// replay target checks those errors), so that a mutated line anywhere still
// leaves a run to play; an input without a header plays nothing. The scene is
// the header's when it is one of the small ones below, else SnakeDemo. Every
// input gets a session of its own with its settings in memory, starting with
// some money, so nothing one input does reaches the next (only the rendered
// sound effects are shared).
// A crash or a sanitizer report is a finding, and so is a run that stops
// before its frames do.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/InputSource.hpp"
#include "app/ReplayFormat.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/store/SettingsStore.hpp"
#include "fuzz/Fault.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/StoredProgress.hpp"

namespace {

// A few seconds of play: enough to press the screens' buttons and meet the track, few enough that an input
// takes milliseconds.
constexpr size_t kMaxFrames = 300;
// Every session starts with the money for a few upgrades, so that presses on the start screen can buy.
constexpr int kStartingMoney = 1000;
// Scenes that load in a moment, the first for any other name. The test levels (tests/data/level) are short
// runs with the game's screens; the splash brings the services up and goes on into the first of them.
constexpr std::array<std::string_view, 7> kScenes = {"SnakeDemo", "TestRun", "TestObstacle", "TestWater",
                                                     "Splash",    "Launch",  "Demo"};

// The frames of a replay, as the replay reader gives them.
class Frames final : public app::InputSource {
public:
    std::vector<app::FrameSample> samples;

    std::optional<app::FrameSample> Next(uint64_t frame) override {
        if (frame == 0 || frame > samples.size()) return std::nullopt;
        return samples[frame - 1];
    }
    engine::Screen FirstScreen() override { return samples.empty() ? engine::Screen{} : samples[0].screen; }
};

// The header, or nothing when the first line is not one; the frames that read go into outFrames.
std::optional<app::ReplayHeader> Read(std::string_view text, Frames& outFrames) {
    std::optional<app::ReplayHeader> header;
    while (!text.empty() && outFrames.samples.size() < kMaxFrames) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            if (!header)
                header = app::ParseHeader(line);
            else
                outFrames.samples.push_back(app::ParseFrame(line));
        } catch (const app::ReplayLineError&) {
            if (!header) return std::nullopt;
        }
    }
    return header;
}

// The game's effects, rendered once: every session shares them, as they never change.
const engine::Audio& Sounds() {
    static engine::Log* log = new engine::Log;
    static engine::Audio* sounds = [] {
        auto* made = new engine::Audio(*log);
        game::sounds::Define(*made);
        return made;
    }();
    return *sounds;
}

std::string SceneOf(const app::ReplayHeader& header) {
    const bool small = std::find(kScenes.begin(), kScenes.end(), header.scene) != kScenes.end();
    return small ? header.scene : std::string(kScenes[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Frames frames;
    const std::optional<app::ReplayHeader> header =
        Read(std::string_view(reinterpret_cast<const char*>(data), size), frames);
    if (!header) return 0;

    app::RunOptions options;
    options.engine.seed = header->seed;
    options.engine.contentOverlay = SNAKEDASH_TEST_DATA "/level";
    options.sounds = &Sounds();
    game::ServiceStartup::isInitialized = false; // process-wide: the input before may have set it
    app::Session session(options);
    session.GetEngine().GetLog().SetCapture(false);
    game::StoredProgress::Write(engine::Settings(session.GetEngine()), game::StoredProgress::kMoney,
                                kStartingMoney);
    app::RunLoop loop(session, frames);
    session.Start(SceneOf(*header));
    const uint64_t ran = loop.Run({});
    if (ran != frames.samples.size())
        fuzz::Fault("played " + std::to_string(ran) + " frames of " + std::to_string(frames.samples.size()));
    return 0;
}
