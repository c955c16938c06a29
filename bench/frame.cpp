// One headless frame of a level-like scene (bench/LevelScene.hpp), no rendering: the
// player's snake of 10 to 10,000 segments running and steering from side to side, 0,
// 10 or 100 enemy snakes of ten running ahead among the track objects. Before the
// player reaches the track every snake is moved back (outside the timing), so its
// length stays as built however long a run takes. Each case runs three times; the
// lines printed last are medians: the time per frame per segment at 1,000 segments
// and the time per frame at 10,000 over 1,000 (linear is 10), both without enemies.
//
// Two figures are measured apart, each case in a process of its own (this program run
// again with --fresh), so that no case runs in the heap another left behind: the frame
// at 10,000 segments over 1,000, and a frame of a 10-segment snake beside 10,000 still
// track colliders over one beside 100. A fresh run times a fixed number of frames by
// its thread's processor time (the machine may be busy); the cases alternate, five
// runs each, and the figure is the ratio of the medians.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Session.hpp"
#include "bench/LevelScene.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/shared/Keys.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"

namespace {

// Still box colliders in two rows along both sides of the track, clear of every snake and ray.
void AddTrackColliders(nlohmann::json& scene, int count) {
    const int perSide = (count + 1) / 2;
    const float step = 4000.0f / static_cast<float>(perSide);
    for (int k = 0; k < count; ++k) {
        const float side = k % 2 == 0 ? -7.0f : 7.0f, z = step * static_cast<float>(k / 2);
        scene["objects"].push_back(
            {{"name", "TrackEdge" + std::to_string(k)},
             {"position", {side, 0.5, z}},
             {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, step * 0.9}}}}}});
    }
}

class Level {
public:
    Level(int segments, int enemies, int trackColliders = 0) : session_(app::RunOptions{}) {
        engine::Engine& e = session_.GetEngine();
        engine::Settings(e).SetInt(game::keys::kLength, segments);
        nlohmann::json scene = bench::LevelScene(segments, enemies);
        AddTrackColliders(scene, trackColliders);
        e.GetScenes().LoadSceneFromDocument("BenchLevel", scene, "BenchLevel.json");
        // The snakes are built on the first frame; the player starts moving once it steers. The stored
        // length stops short of the longest snakes measured here: the player grows the rest as at a gate.
        Step();
        if (game::SnakeController* p = game::links::Player)
            while (p->segments.size() + 1 < static_cast<size_t>(segments)) p->Grow();
        for (int i = 1; i < 60; ++i) Step();
    }

    void Step() {
        engine::FrameInput input;
        input.pointerHeld = true;
        input.mouseX = 1.5f * std::sin(0.07f * static_cast<float>(frame_++));
        session_.Stepper().Step(input);
    }

    bool NearTrack() const {
        game::SnakeController* p = game::links::Player;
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
        game::SnakeController* p = game::links::Player;
        return p && p->head ? p->segments.size() + 1 : 0;
    }
    size_t Snakes() { return session_.GetEngine().FindObjectsOfType<game::SnakeController>().size(); }
    int Colliders() { return engine::Physics(session_.GetEngine()).ColliderCount(); }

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

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e9 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec);
}

// The fresh process: builds one level and prints the processor time of its frames, snakes moved back
// as in BM_FrameStep (outside the timing, the frame after inside it).
int RunFresh(int segments, int trackColliders, int frames) {
    Level level(segments, 0, trackColliders);
    if (level.PlayerParts() != static_cast<size_t>(segments)) {
        std::fprintf(stderr, "the level did not build the snake asked for (%zu parts)\n",
                     level.PlayerParts());
        return 1;
    }
    const int colliders = level.Colliders();
    double ns = 0;
    for (int i = 0; i < frames; ++i) {
        const double from = ThreadCpuNs();
        level.Step();
        ns += ThreadCpuNs() - from;
        if (level.NearTrack()) level.MoveSnakesBack();
    }
    std::printf("fresh_frame_ns: %.1f colliders: %d\n", ns / frames, colliders);
    return 0;
}

struct FreshCase {
    int segments, trackColliders, frames;
};

// Mean frame of one fresh run of the case, and the colliders the physics held.
std::pair<double, int> RunFreshProcess(const char* self, const FreshCase& c) {
    const std::string command = std::string("'") + self + "' --fresh " + std::to_string(c.segments) + " " +
                                std::to_string(c.trackColliders) + " " + std::to_string(c.frames);
    FILE* out = popen(command.c_str(), "r");
    double ns = -1;
    int colliders = 0;
    if (out) {
        char line[256];
        while (std::fgets(line, sizeof line, out))
            std::sscanf(line, "fresh_frame_ns: %lf colliders: %d", &ns, &colliders);
        if (pclose(out) != 0) ns = -1;
    }
    return {ns, colliders};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The two cases alternately in fresh processes, five runs each: the ratio of the medians, b over a.
bool FreshRatio(const char* self, const char* name, const FreshCase& a, const FreshCase& b) {
    constexpr int kRuns = 5;
    std::vector<double> ta, tb;
    for (int i = 0; i < kRuns; ++i)
        for (const FreshCase* c : {&a, &b}) {
            const auto [ns, colliders] = RunFreshProcess(self, *c);
            if (ns < 0) {
                std::fprintf(stderr, "%s: a fresh run failed\n", name);
                return false;
            }
            (c == &a ? ta : tb).push_back(ns);
            if (i == 0)
                std::printf("%s: %d segments, %d colliders: %.1f us/frame (first run)\n", name, c->segments,
                            colliders, ns / 1000);
        }
    const double ma = Median(ta), mb = Median(tb);
    std::printf(
        "%s: medians %.1f / %.1f us/frame, runs %.1f to %.1f / %.1f to %.1f\n", name, mb / 1000, ma / 1000,
        *std::min_element(tb.begin(), tb.end()) / 1000, *std::max_element(tb.begin(), tb.end()) / 1000,
        *std::min_element(ta.begin(), ta.end()) / 1000, *std::max_element(ta.begin(), ta.end()) / 1000);
    std::printf("%s: %.2f\n", name, mb / ma);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--fresh") == 0)
        return RunFresh(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    const char* self = argv[0];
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
    // Figures of the cases run in this process, when the filter kept them.
    if (frameNs.count({1000, 0})) std::printf("frame_step_ns_per_segment: %.1f\n", frameNs[{1000, 0}] / 1000);
    if (frameNs.count({1000, 0}) && frameNs.count({10000, 0}))
        std::printf("scaling_10000_vs_1000_after_other_cases: %.2f\n",
                    frameNs[{10000, 0}] / frameNs[{1000, 0}]);
    std::fflush(stdout);
    if (!FreshRatio(self, "static_colliders_10000_vs_100", {10, 100, 3000}, {10, 10000, 3000})) return 1;
    if (!FreshRatio(self, "scaling_10000_vs_1000", {1000, 0, 600}, {10000, 0, 600})) return 1;
    return 0;
}
