// One headless frame of a level-like scene (bench/LevelScene.hpp), no rendering: the
// player's snake of 10 to 10,000 segments running and steering from side to side, 0,
// 10 or 100 enemy snakes of ten running ahead among the track objects. Before the
// player reaches the track every snake is moved back (outside the timing), so its
// length stays as built however long a run takes. Each case runs three times; the
// lines printed last are medians: the time per frame per segment at 1,000 segments
// and the time per frame at 10,000 over 1,000 (linear is 10), both without enemies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/Session.hpp"
#include "bench/LevelScene.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Keys.hpp"
#include "game/snake/SnakeController.hpp"

namespace {

class Level {
public:
    Level(int segments, int enemies) : session_(app::RunOptions{}) {
        engine::Engine& e = session_.GetEngine();
        engine::Settings(e).SetInt(game::keys::kLength, segments);
        e.GetScenes().LoadSceneFromDocument("BenchLevel", bench::LevelScene(segments, enemies),
                                            "BenchLevel.json");
        // The snakes are built on the first frame; the player starts moving once it steers.
        for (int i = 0; i < 60; ++i) Step();
    }

    void Step() {
        engine::FrameInput input;
        input.pointerHeld = true;
        input.mouseX = 1.5f * std::sin(0.07f * static_cast<float>(frame_++));
        session_.Stepper().Step(input);
    }

    bool NearTrack() const {
        auto* p = game::SnakeController::Player;
        return p && p->head && p->head->GetTransform().Position().z > bench::kTrackStart - 20;
    }
    // Every snake, with its sensor, moves back along the track by the same distance.
    void MoveSnakesBack() {
        const engine::Vec3 back(0, 0, -(bench::kTrackStart - 20));
        auto move = [&](engine::Transform& t) { t.SetPosition(t.Position() + back); };
        for (auto* snake : session_.GetEngine().FindObjectsOfType<game::SnakeController>()) {
            if (snake->head) move(snake->head->GetTransform());
            for (engine::SceneObject* s : snake->segments) move(s->GetTransform());
            if (snake->enemySensor) move(*snake->enemySensor);
        }
    }

    size_t PlayerParts() const {
        auto* p = game::SnakeController::Player;
        return p && p->head ? p->segments.size() + 1 : 0;
    }
    size_t Snakes() { return session_.GetEngine().FindObjectsOfType<game::SnakeController>().size(); }

private:
    app::Session session_;
    uint64_t frame_ = 0;
};

// Nanoseconds per frame of each measured run of each (segments, enemies), with its iteration count:
// the repetitions share the largest count, the runs that only size them up have fewer.
std::map<std::pair<int, int>, std::vector<std::pair<benchmark::IterationCount, double>>> g_runs;

// The median over the repetitions.
double FrameNs(const std::vector<std::pair<benchmark::IterationCount, double>>& runs) {
    benchmark::IterationCount most = 0;
    for (const auto& [n, ns] : runs) most = std::max(most, n);
    std::vector<double> times;
    for (const auto& [n, ns] : runs)
        if (n == most) times.push_back(ns);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_FrameStep(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0)), enemies = static_cast<int>(state.range(1));
    // Building 10,000 segments takes a while: the level is kept for the repeated runs of one case.
    static std::unique_ptr<Level> level;
    static std::pair<int, int> built{-1, -1};
    if (built != std::pair{segments, enemies}) {
        level.reset();
        level = std::make_unique<Level>(segments, enemies);
        built = {segments, enemies};
    }
    if (level->PlayerParts() != static_cast<size_t>(segments) ||
        level->Snakes() != static_cast<size_t>(enemies) + 1) {
        state.SkipWithError("the level did not build the snakes asked for");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration moving{};
    const auto start = Clock::now();
    for (auto _ : state) {
        level->Step();
        if (level->NearTrack()) {
            state.PauseTiming();
            const auto from = Clock::now();
            level->MoveSnakesBack();
            moving += Clock::now() - from;
            state.ResumeTiming();
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start - moving).count() /
                      static_cast<double>(state.iterations());
    g_runs[{segments, enemies}].push_back({state.iterations(), ns});
    state.counters["ns_per_segment"] = ns / segments;
}

BENCHMARK(BM_FrameStep)
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 10, 100}})
    ->ArgNames({"segments", "enemies"})
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::map<std::pair<int, int>, double> frameNs;
    for (const auto& [key, runs] : g_runs) {
        frameNs[key] = FrameNs(runs);
        std::printf("%d segments, %d enemies: %.1f us/frame\n", key.first, key.second, frameNs[key] / 1000);
    }
    if (!frameNs.count({1000, 0}) || !frameNs.count({10000, 0})) {
        std::fprintf(stderr,
                     "the 1,000 and 10,000 segment runs without enemies are needed for the figures\n");
        return 1;
    }
    std::printf("frame_step_ns_per_segment: %.1f\n", frameNs[{1000, 0}] / 1000);
    std::printf("scaling_10000_vs_1000: %.2f\n", frameNs[{10000, 0}] / frameNs[{1000, 0}]);
    return 0;
}
