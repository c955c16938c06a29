// The frame step of each shipped level as it is played: the autopilot plays it
// from the splash, headless and without rendering, and every frame while the
// level scene is up is timed (the run loop's frame: buttons, the engine step,
// the level count; the autopilot's own reading of the screen is not timed).
// Once with a new player's snake and once with a long one (stored "Length" 50,
// as after many upgrades). The busiest level is the one with the slowest mean
// frame; the last lines give its mean frame and that as a share of a 60 Hz
// frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "bench/LevelPlay.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLevels = 10;
constexpr int kNewPlayer = 0; // no stored length: the game's starting length
constexpr int kLongSnake = 50;
constexpr uint64_t kMaxFrames = 20000; // splash, loading and a level take about 3,000

struct Played {
    std::vector<double> frameNs; // every frame of the level scene, over all plays
};
std::map<std::pair<int, int>, Played> g_played; // by (level, length)

// One play of level n from the splash; the level scene's frame times, or none if it never came up.
std::vector<double> PlayOnce(int n, int length) {
    bench::LevelPlay play(n, length);
    app::Session& session = play.session;
    app::Autopilot& pilot = play.pilot;
    app::RunLoop& loop = play.loop;

    const std::string scene = "Level" + std::to_string(n);
    std::vector<double> times;
    bool seen = false;
    for (uint64_t frame = 1; frame <= kMaxFrames; ++frame) {
        std::optional<app::FrameSample> sample = pilot.Next(frame);
        if (!sample) break;
        const bool inLevel = session.GetEngine().GetScenes().ActiveName() == scene;
        if (seen && !inLevel) break; // won and paid in, or lost and retried
        seen = seen || inLevel;
        const auto start = Clock::now();
        loop.Frame(*sample);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (inLevel) times.push_back(ns);
    }
    return times;
}

void BM_PlayLevel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), length = static_cast<int>(state.range(1));
    Played& played = g_played[{n, length}];
    played.frameNs.clear();
    for (auto _ : state) {
        std::vector<double> times = PlayOnce(n, length);
        if (times.empty()) {
            state.SkipWithError("the level scene never came up");
            return;
        }
        state.SetIterationTime(std::accumulate(times.begin(), times.end(), 0.0) / 1e9);
        played.frameNs.insert(played.frameNs.end(), times.begin(), times.end());
    }
    state.counters["frames"] =
        static_cast<double>(played.frameNs.size()) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PlayLevel)
    ->ArgsProduct({benchmark::CreateDenseRange(1, kLevels, 1), {kNewPlayer, kLongSnake}})
    ->ArgNames({"level", "length"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double Mean(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    constexpr double kFrameUs = 1e6 / 60;
    int busiest = 0;
    double busiestUs = 0;
    for (const auto& [key, played] : g_played) {
        if (played.frameNs.empty()) continue;
        const double mean = Mean(played.frameNs) / 1000;
        std::printf("Level%d, %s: mean %.1f us, p99 %.1f us, max %.1f us per frame over %zu frames\n",
                    key.first, key.second == kNewPlayer ? "new player" : "length 50", mean,
                    Percentile(played.frameNs, 0.99) / 1000, Percentile(played.frameNs, 1.0) / 1000,
                    played.frameNs.size());
        if (key.second == kNewPlayer && mean > busiestUs) {
            busiest = key.first;
            busiestUs = mean;
        }
    }
    if (busiest == 0) {
        std::fprintf(stderr, "no level was played with a new player's snake\n");
        return 1;
    }
    std::printf("busiest_level: Level%d\n", busiest);
    std::printf("busiest_level_frame_us: %.1f\n", busiestUs);
    std::printf("busiest_level_frame_pct_of_60hz: %.2f\n", 100 * busiestUs / kFrameUs);
    return 0;
}
