// Start-up and loading, headless.
// - Start-up: from starting the snakedash executable to its exit after one frame (an upper bound on
//   process start to first frame), for the build list's first scene and for SnakeDemo; the data
//   folder is made by the first run and kept, as a returning player's is. Each run also takes the
//   moment the game says its first frame is shown (--first-frame-fd): process start to first frame
//   itself, without the exit, which costs a rendered run (the GL driver's threads, the sound device)
//   far more than a headless one.
// - Rendered start-up: the same for the build list's first scene drawn with GL on SDL's offscreen
//   driver: in the window path (the first frame drawn and shown, as a player waits for it; the
//   offscreen driver needs no display, but the game asks for a display name before it opens a
//   window) and in the headless screenshot path (the first frame drawn and written as a PNG).
//   rendered_vs_headless_first_frame is the window path's time to its first frame over the headless
//   one's; ..._to_exit the same to exit, as it was measured before the game could say so.
// - Loading: LoadSceneNow of every scene in content/scenes/ and of the level-like scene of
//   bench/LevelScene.hpp (100 enemies), in-process: cold (a new session, so every template is read
//   from disk; 50 loads a scene, each session made untimed before) and warm (the same session again,
//   templates already read).
// - Memory: the peak resident memory of the autopilot playing ten levels from a fresh data folder
//   (what `/usr/bin/time -v` reports as its maximum resident set size).
// The last lines printed are the start-up times, the load times of the scene with the most objects
// and the ten-level peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/Session.hpp"
#include "bench/LevelScene.hpp"
#include "bench/Spawn.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Milliseconds per iteration of the last run of each benchmark, by its name.
std::map<std::string, double> g_ms;
std::map<std::string, double> g_medianMs; // the start-ups' median run

void Record(benchmark::State& state, const std::string& name, double seconds) {
    g_ms[name] = seconds * 1000 / static_cast<double>(state.iterations());
}

const fs::path& Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("snakedash-bench-startup-" + std::to_string(getpid()));
        fs::create_directories(d / "scenes");
        std::ofstream(d / "scenes" / "BenchLevel.json") << bench::LevelScene(10, 100).dump();
        return d;
    }();
    return dir;
}

// Runs snakedash with args, its output thrown away; its exit status, or -1. usage, when given,
// gets the child's resource use; firstFrame, when given, the moment it said its first frame was shown
// (when it never did: the moment it closed the pipe, at its exit at the latest).
int RunGame(const std::vector<std::string>& args, rusage* usage = nullptr,
            Clock::time_point* firstFrame = nullptr) {
    std::vector<std::string> all{SNAKEDASH_EXE};
    all.insert(all.end(), args.begin(), args.end());
    int told[2] = {-1, -1};
    if (firstFrame) {
        if (pipe(told) != 0) return -1;
        fcntl(told[0], F_SETFD, FD_CLOEXEC); // the child keeps only the end it writes
        all.insert(all.end(), {"--first-frame-fd", std::to_string(told[1])});
    }
    const pid_t pid = bench::SpawnQuiet(all);
    if (firstFrame) {
        close(told[1]);
        char line[32];
        while (read(told[0], line, sizeof line) < 0 && errno == EINTR) {
        }
        *firstFrame = Clock::now();
        close(told[0]);
    }
    int status = 0;
    rusage used{};
    if (pid == 0 || wait4(pid, &status, 0, &used) != pid) return -1;
    if (usage) *usage = used;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The environment of the rendered runs, set while they run.
class RenderedEnvironment {
public:
    RenderedEnvironment() {
        Set("SDL_VIDEODRIVER", "offscreen");
        Set("SDL_AUDIODRIVER", "dummy");
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) Set("DISPLAY", ":snakedash-bench");
    }
    ~RenderedEnvironment() {
        for (auto& [name, old] : saved_)
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

enum class Drawn { No, InWindow, AsScreenshot };

void BM_StartUp(benchmark::State& state, std::string label, std::vector<std::string> sceneArgs,
                Drawn drawn = Drawn::No) {
    std::vector<std::string> args{"--frames", "1", "--data-dir", (Scratch() / "data").string()};
    if (drawn != Drawn::InWindow) args.push_back("--headless");
    if (drawn == Drawn::AsScreenshot)
        args.insert(args.end(), {"--screenshot-every", "1", "--out", (Scratch() / "shots").string()});
    args.insert(args.end(), sceneArgs.begin(), sceneArgs.end());
    std::optional<RenderedEnvironment> environment;
    if (drawn != Drawn::No) environment.emplace();
    double total = 0;
    std::vector<double> runs, firstFrames;
    for (auto _ : state) {
        const auto start = Clock::now();
        Clock::time_point firstFrame;
        const int status = RunGame(args, nullptr, &firstFrame);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError("snakedash did not exit normally");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        runs.push_back(seconds);
        firstFrames.push_back(std::chrono::duration<double>(firstFrame - start).count());
    }
    Record(state, "startup:" + label, total);
    // The ratios take medians: one run slowed by the machine's other work moves a mean a long way.
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2] * 1000;
    };
    g_medianMs["startup:" + label] = median(runs);
    g_medianMs["firstframe:" + label] = median(firstFrames);
    state.counters["first_frame_ms"] = g_medianMs["firstframe:" + label];
}

double g_tenLevelsPeakMb = 0;

void BM_TenLevelsPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path data = Scratch() / "ten-levels"; // fresh each time: a new player's ten levels
        fs::remove_all(data);
        rusage used{};
        const auto start = Clock::now();
        const int status = RunGame(
            {"--headless", "--autoplay", "--levels", "10", "--seed", "7", "--data-dir", data.string()},
            &used);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (status != 0) {
            state.SkipWithError("snakedash did not finish ten levels");
            return;
        }
        g_tenLevelsPeakMb = std::max(g_tenLevelsPeakMb, static_cast<double>(used.ru_maxrss) / 1024); // KiB
    }
    state.counters["peak_mb"] = g_tenLevelsPeakMb;
}

std::unique_ptr<app::Session> NewSession() {
    app::RunOptions options;
    options.engine.contentOverlay = Scratch().string();
    return std::make_unique<app::Session>(options);
}

void LoadEmpty(app::Session& session) {
    session.GetEngine().GetScenes().LoadSceneFromDocument("Empty", {{"objects", nlohmann::json::array()}},
                                                          "Empty.json");
}

double TimeLoad(app::Session& session, const std::string& scene) {
    const auto start = Clock::now();
    session.GetEngine().GetScenes().LoadSceneNow(scene);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kColdLoads = 50;

void BM_LoadCold(benchmark::State& state, std::string scene) {
    double total = 0;
    for (auto _ : state) {
        auto session = NewSession();
        const double seconds = TimeLoad(*session, scene);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Record(state, "cold:" + scene, total);
}

void BM_LoadWarm(benchmark::State& state, std::string scene) {
    auto session = NewSession();
    TimeLoad(*session, scene);
    double total = 0;
    for (auto _ : state) {
        // Replaced by an empty scene first, so the timed load frees next to nothing.
        LoadEmpty(*session);
        const double seconds = TimeLoad(*session, scene);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Record(state, "warm:" + scene, total);
}

// Objects in the active scene right after loading it, to find the busiest.
size_t ObjectsOf(const std::string& scene) {
    auto session = NewSession();
    session->GetEngine().GetScenes().LoadSceneNow(scene);
    return session->GetEngine().ActiveScene().ObjectCount();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scenes;
    for (const auto& f : fs::directory_iterator(std::string(SNAKEDASH_CONTENT_DIR) + "/scenes"))
        if (f.path().extension() == ".json") scenes.push_back(f.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    std::string busiest;
    size_t most = 0;
    for (const std::string& s : scenes)
        if (size_t n = ObjectsOf(s); n > most) {
            most = n;
            busiest = s;
        }
    scenes.push_back("BenchLevel");

    auto startUp = [](const std::string& label, std::vector<std::string> args, Drawn drawn = Drawn::No) {
        benchmark::RegisterBenchmark(("BM_StartUp/" + label).c_str(), BM_StartUp, label, args, drawn)
            ->UseManualTime()
            ->Iterations(drawn == Drawn::No ? 40 : 15)
            ->Unit(benchmark::kMillisecond);
    };
    startUp("BuildListFirst", {});
    startUp("SnakeDemo", {"--scene", "SnakeDemo"});
    startUp("BuildListFirstInWindow", {}, Drawn::InWindow);
    startUp("BuildListFirstAsScreenshot", {}, Drawn::AsScreenshot);
    benchmark::RegisterBenchmark("BM_TenLevelsPeakMemory", BM_TenLevelsPeakMemory)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    for (const std::string& s : scenes) {
        // A fixed count: each cold load makes a whole session first, untimed, so a scene that loads in
        // microseconds would otherwise take thousands of sessions (minutes) to fill the minimum time.
        benchmark::RegisterBenchmark(("BM_LoadCold/" + s).c_str(), BM_LoadCold, s)
            ->UseManualTime()
            ->Iterations(kColdLoads)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LoadWarm/" + s).c_str(), BM_LoadWarm, s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Scratch(), ignored);
    std::fflush(stdout);

    auto print = [](const char* line, const std::string& key, const std::string& note) {
        if (auto it = g_ms.find(key); it != g_ms.end())
            std::printf("%s: %.2f%s\n", line, it->second, note.c_str());
    };
    print("startup_first_frame_ms", "startup:BuildListFirst", "");
    print("startup_first_frame_ms_snakedemo", "startup:SnakeDemo", "");
    print("startup_first_rendered_frame_ms", "startup:BuildListFirstInWindow", " (offscreen window)");
    print("startup_first_screenshot_ms", "startup:BuildListFirstAsScreenshot", " (offscreen, PNG written)");
    auto ratio = [](const std::string& line, const std::string& measure, const std::string& scene,
                    const std::string& note) {
        auto rendered = g_medianMs.find(measure + scene),
             headless = g_medianMs.find(measure + "BuildListFirst");
        if (rendered != g_medianMs.end() && headless != g_medianMs.end() && headless->second > 0)
            std::printf("%s: %.1f (medians %.1f / %.1f ms; %s)\n", line.c_str(),
                        rendered->second / headless->second, rendered->second, headless->second,
                        note.c_str());
    };
    const struct {
        const char* line;
        const char* scene;
        const char* drawn;
    } rendered[] = {
        {"rendered_vs_headless_first_frame", "BuildListFirstInWindow",
         "first frame drawn and shown in an offscreen window"},
        {"rendered_screenshot_vs_headless_first_frame", "BuildListFirstAsScreenshot",
         "first frame drawn offscreen and written as a PNG"},
    };
    for (const auto& r : rendered) {
        ratio(r.line, "firstframe:", r.scene,
              std::string(r.drawn) + ", process start to the first frame shown");
        ratio(std::string(r.line) + "_to_exit", "startup:", r.scene, std::string(r.drawn) + ", to exit");
    }
    const std::string note = " (" + busiest + ", " + std::to_string(most) + " objects)";
    print("level_load_ms", "warm:" + busiest, note);
    print("level_load_cold_ms", "cold:" + busiest, note);
    print("bench_level_load_ms", "warm:BenchLevel", "");
    print("bench_level_load_cold_ms", "cold:BenchLevel", "");
    if (g_tenLevelsPeakMb > 0) std::printf("ten_levels_peak_memory_mb: %.1f\n", g_tenLevelsPeakMb);
    return 0;
}
