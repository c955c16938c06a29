// The finish row at a long snake: the autopilot plays Level1 from the splash, headless and without
// rendering, with a stored "Length" of 25, 100 or 200, and every frame from the head's first shot
// until the level scene goes is timed in the frame thread's processor time. The level-end frame is
// the worst of them. Google Benchmark reports that frame per length from plays in this process; the
// figure lines come from fresh processes, one play each, alternating the lengths: the median worst
// frame at 100 over the one at 25, and the median peak resident memory at 100 over the one at 25.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "bench/LevelPlay.hpp"
#include "bench/RunAll.hpp"
#include "bench/Spawn.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"

namespace {

constexpr int kLevel = 1;
constexpr uint64_t kMaxFrames = 30000;
constexpr int kProcessesPerLength = 7;
constexpr const char* kCaseFlag = "--finish-case=";

double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

struct Finish {
    double worstNs = 0; // the level-end frame
    int frames = 0;     // timed frames, from the first shot to the scene's end
    int worstFrame = 0; // counted from the first shot
    size_t objects = 0; // the level scene's objects at its end, destroyed ones included
};

// One play of the level with the stored length; nothing when the finish never came.
std::optional<Finish> PlayFinish(int length) {
    bench::LevelPlay play(kLevel, length);
    app::Session& session = play.session;
    app::Autopilot& pilot = play.pilot;

    const std::string scene = "Level" + std::to_string(kLevel);
    Finish finish;
    bool seen = false, shooting = false;
    for (uint64_t frame = 1; frame <= kMaxFrames; ++frame) {
        std::optional<app::FrameSample> sample = pilot.Next(frame);
        if (!sample) break;
        const bool inLevel = session.GetEngine().GetScenes().ActiveName() == scene;
        if (seen && !inLevel) break;
        seen = seen || inLevel;
        const game::SnakeController* player = game::links::Player;
        shooting = shooting || (inLevel && player && player->isShootingHead);
        if (shooting) finish.objects = session.GetEngine().ActiveScene().ObjectCount();
        const double start = ThreadCpuNs();
        play.loop.Frame(*sample);
        const double ns = ThreadCpuNs() - start;
        if (!shooting) continue;
        if (ns > finish.worstNs) {
            finish.worstNs = ns;
            finish.worstFrame = finish.frames;
        }
        ++finish.frames;
    }
    if (!shooting) return std::nullopt;
    return finish;
}

void BM_FinishRow(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::optional<Finish> finish = PlayFinish(length);
        if (!finish) {
            state.SkipWithError("the snake never reached the finish row");
            return;
        }
        state.SetIterationTime(finish->worstNs / 1e9);
        state.counters["finish_frames"] = finish->frames;
        state.counters["worst_frame"] = finish->worstFrame;
        state.counters["scene_objects"] = static_cast<double>(finish->objects);
    }
}

BENCHMARK(BM_FinishRow)
    ->ArgName("length")
    ->Arg(25)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The child's side: one play, its level-end frame on standard output.
int RunCase(int length) {
    std::optional<Finish> finish = PlayFinish(length);
    if (!finish) return 1;
    std::printf("%.0f %d %d %.0f\n", finish->worstNs, finish->frames, finish->worstFrame,
                bench::PeakResidentKb());
    return 0;
}

struct Sample {
    double worstNs = 0;
    double peakKb = 0;
};

// A fresh process plays one case; its level-end frame and its peak resident memory, which the child reads
// itself (wait4's maxrss would carry this process's own peak over the child's exec).
std::optional<Sample> RunChild(const char* self, int length) {
    rusage use{};
    const std::optional<std::string> out = bench::RunChild(self, kCaseFlag + std::to_string(length), use);
    if (!out) return std::nullopt;
    const std::string& text = *out;
    Sample s;
    int frames = 0, worstFrame = 0;
    if (std::sscanf(text.c_str(), "%lf %d %d %lf", &s.worstNs, &frames, &worstFrame, &s.peakKb) != 4)
        return std::nullopt;
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kCaseFlag, std::strlen(kCaseFlag)) == 0)
            return RunCase(std::atoi(argv[i] + std::strlen(kCaseFlag)));
    if (!bench::RunAll(argc, argv)) return 1;
    std::vector<double> frame[2], memory[2];
    const int lengths[2] = {25, 100};
    for (int round = 0; round < kProcessesPerLength; ++round)
        for (int k = 0; k < 2; ++k) {
            std::optional<Sample> s = RunChild("/proc/self/exe", lengths[k]);
            if (!s) {
                std::fprintf(stderr, "the play at length %d did not reach the finish row\n", lengths[k]);
                return 1;
            }
            frame[k].push_back(s->worstNs);
            memory[k].push_back(s->peakKb);
        }
    for (int k = 0; k < 2; ++k)
        std::printf("length %d: level-end frame %.2f ms, peak memory %.1f MB (medians of %d processes)\n",
                    lengths[k], Median(frame[k]) / 1e6, Median(memory[k]) / 1024, kProcessesPerLength);
    std::printf("finish_row_frame_100_vs_25: %.2f\n", Median(frame[1]) / Median(frame[0]));
    std::printf("finish_row_memory_100_vs_25: %.2f\n", Median(memory[1]) / Median(memory[0]));
    return 0;
}
