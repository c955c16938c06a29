// Long snakes in a shipped level: the autopilot plays Level1 from the splash, headless, with a stored
// "Length" of 100, 1,000 or 2,000, and the frame builder builds every frame's picture (no GL) at the
// render step, as a window's would. Each play runs in a fresh process of its own (this program again
// with --long-case=N), the lengths alternating, three plays each; times are the frame thread's
// processor time, so a busy machine slows them less. Per play:
// - the running frames, from the first drag to the first finish shot: the step (logic: physics,
//   updates, routines) and the frame builder apart, per frame;
// - the level's logic: every step of the level scene, from its load to the win;
// - the autopilot's own time beside it, which a headless run spends too;
// - the process's peak resident memory (its own VmHWM, read by the child as it ends).
// The figure lines, medians over the plays:
//   part_cost_ns_2000: (step + builder) of the median running frame at 2,000 parts, per part;
//   frame_p90_vs_median_1000: the 90th percentile running step over the median one at 1,000 parts;
//   level_logic_1000_vs_100: the level's logic at 1,000 parts over the one at 100.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/LevelPlay.hpp"
#include "bench/RunAll.hpp"
#include "bench/Spawn.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/RenderFrame.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"

namespace {

constexpr int kLevel = 1;
constexpr uint64_t kMaxFrames = 60 * 600;
constexpr int kPlaysPerLength = 3;
constexpr const char* kCaseFlag = "--long-case=";
const int kLengths[] = {100, 1000, 2000};

double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

struct Play {
    int parts = 0;        // the player's, over the running frames (the last seen)
    int runFrames = 0;    // from the first drag to the first shot
    double stepNs = 0;    // the median running frame's step
    double stepP90Ns = 0; // its 90th percentile
    double buildNs = 0;   // the median running frame's builder
    double frameNs = 0;   // the median running frame's step + builder
    double levelNs = 0;   // every step of the level scene, from its load to the win
    double pilotNs = 0;   // the autopilot over the same frames
    bool won = false;
};

// One play of Level1 with the stored length; nothing when the level never came up.
std::optional<Play> PlayLevel(int length) {
    bench::LevelPlay play(kLevel, length);
    engine::Engine& e = play.session.GetEngine();
    engine::RenderAssets assets(e.GetResources().ContentDir(), e.GetLog());
    assets.Fonts().Get(""); // read before timing
    engine::FrameBuilder builder(assets);
    engine::RenderFrame picture;
    double buildNs = 0;
    e.SetRenderHook([&] {
        const double from = ThreadCpuNs();
        builder.Build(e, picture);
        buildNs = ThreadCpuNs() - from;
        benchmark::DoNotOptimize(picture.opaque.data());
    });
    const std::string scene = "Level" + std::to_string(kLevel);
    Play out;
    std::vector<double> steps, builds, frames;
    bool seen = false;
    size_t linesRead = 0;
    for (uint64_t f = 1; f <= kMaxFrames; ++f) {
        const double pilotFrom = ThreadCpuNs();
        std::optional<app::FrameSample> sample = play.pilot.Next(f);
        const double pilotNs = ThreadCpuNs() - pilotFrom;
        if (!sample) break;
        const bool inLevel = e.GetScenes().ActiveName() == scene;
        if (seen && !inLevel) break;
        seen = seen || inLevel;
        const game::SnakeController* p = game::links::Player;
        const bool running = inLevel && p && p->canMove && !p->isShootingHead;
        buildNs = 0;
        const double from = ThreadCpuNs();
        play.loop.Frame(*sample);
        const double stepNs = ThreadCpuNs() - from - buildNs;
        if (!inLevel || out.won) continue;
        out.levelNs += stepNs;
        out.pilotNs += pilotNs;
        const auto& lines = e.GetLog().Lines();
        for (; linesRead < lines.size(); ++linesRead)
            out.won = out.won || lines[linesRead].text.starts_with("WON__");
        if (!running) continue;
        out.parts = static_cast<int>(p->segments.size()) + 1;
        steps.push_back(stepNs);
        builds.push_back(buildNs);
        frames.push_back(stepNs + buildNs);
    }
    e.SetRenderHook(nullptr);
    if (!seen || steps.empty()) return std::nullopt;
    out.runFrames = static_cast<int>(steps.size());
    out.stepNs = Quantile(steps, 0.5);
    out.stepP90Ns = Quantile(steps, 0.9);
    out.buildNs = Quantile(builds, 0.5);
    out.frameNs = Quantile(frames, 0.5);
    return out;
}

void BM_LongSnakeRunningFrame(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::optional<Play> play = PlayLevel(length);
        if (!play) {
            state.SkipWithError("the level never came up");
            return;
        }
        state.SetIterationTime(play->frameNs / 1e9);
        state.counters["parts"] = play->parts;
        state.counters["step_us"] = play->stepNs / 1e3;
        state.counters["builder_us"] = play->buildNs / 1e3;
        state.counters["level_logic_ms"] = play->levelNs / 1e6;
    }
}

BENCHMARK(BM_LongSnakeRunningFrame)
    ->ArgName("length")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The child's side: one play, its figures on standard output.
int RunCase(int length) {
    std::optional<Play> p = PlayLevel(length);
    if (!p || !p->won) return 1;
    std::printf("%d %d %.0f %.0f %.0f %.0f %.0f %.0f %.0f\n", p->parts, p->runFrames, p->stepNs, p->stepP90Ns,
                p->buildNs, p->frameNs, p->levelNs, p->pilotNs, bench::PeakResidentKb());
    return 0;
}

struct Sample {
    Play play;
    double peakKb = 0;
};

std::optional<Sample> RunChild(const char* self, int length) {
    rusage use{};
    const std::optional<std::string> out = bench::RunChild(self, kCaseFlag + std::to_string(length), use);
    if (!out) return std::nullopt;
    const std::string& text = *out;
    Sample s;
    Play& p = s.play;
    if (std::sscanf(text.c_str(), "%d %d %lf %lf %lf %lf %lf %lf %lf", &p.parts, &p.runFrames, &p.stepNs,
                    &p.stepP90Ns, &p.buildNs, &p.frameNs, &p.levelNs, &p.pilotNs, &s.peakKb) != 9 ||
        s.peakKb <= 0)
        return std::nullopt;
    return s;
}

template <class F> double MedianOf(const std::vector<Sample>& samples, F f) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(f(s));
    return Quantile(v, 0.5);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kCaseFlag, std::strlen(kCaseFlag)) == 0)
            return RunCase(std::atoi(argv[i] + std::strlen(kCaseFlag)));
    if (!bench::RunAll(argc, argv)) return 1;
    std::map<int, std::vector<Sample>> runs;
    for (int round = 0; round < kPlaysPerLength; ++round)
        for (int length : kLengths) {
            std::optional<Sample> s = RunChild("/proc/self/exe", length);
            if (!s) {
                std::fprintf(stderr, "the play at length %d was not won\n", length);
                return 1;
            }
            runs[length].push_back(*s);
        }
    for (int length : kLengths) {
        const auto& r = runs[length];
        const double parts = MedianOf(r, [](const Sample& s) { return s.play.parts; });
        std::printf("length %d (%.0f parts running, %.0f frames): step %.1f us (p90 %.1f), builder %.1f us, "
                    "level logic %.1f ms, autopilot %.1f ms, peak memory %.1f MB\n",
                    length, parts, MedianOf(r, [](const Sample& s) { return s.play.runFrames; }),
                    MedianOf(r, [](const Sample& s) { return s.play.stepNs; }) / 1e3,
                    MedianOf(r, [](const Sample& s) { return s.play.stepP90Ns; }) / 1e3,
                    MedianOf(r, [](const Sample& s) { return s.play.buildNs; }) / 1e3,
                    MedianOf(r, [](const Sample& s) { return s.play.levelNs; }) / 1e6,
                    MedianOf(r, [](const Sample& s) { return s.play.pilotNs; }) / 1e6,
                    MedianOf(r, [](const Sample& s) { return s.peakKb; }) / 1024);
    }
    const auto& at2000 = runs[2000];
    std::printf("part_cost_ns_2000: %.1f\n",
                MedianOf(at2000, [](const Sample& s) { return s.play.frameNs / s.play.parts; }));
    std::printf("frame_p90_vs_median_1000: %.2f\n",
                MedianOf(runs[1000], [](const Sample& s) { return s.play.stepP90Ns / s.play.stepNs; }));
    std::printf("level_logic_1000_vs_100: %.2f\n",
                MedianOf(runs[1000], [](const Sample& s) { return s.play.levelNs; }) /
                    MedianOf(runs[100], [](const Sample& s) { return s.play.levelNs; }));
    const double perPartKb = (MedianOf(at2000, [](const Sample& s) { return s.peakKb; }) -
                              MedianOf(runs[100], [](const Sample& s) { return s.peakKb; })) /
                             (MedianOf(at2000, [](const Sample& s) { return s.play.parts; }) -
                              MedianOf(runs[100], [](const Sample& s) { return s.play.parts; }));
    std::printf("memory_kb_per_part: %.1f (peak resident at 2,000 over 100)\n", perPartKb);
    std::printf(
        "autopilot_share_of_headless_2000: %.2f (of the autopilot and the steps, over the level)\n",
        MedianOf(at2000, [](const Sample& s) { return s.play.pilotNs / (s.play.pilotNs + s.play.levelNs); }));
    return 0;
}
