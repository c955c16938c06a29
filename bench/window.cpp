// The game in a real window under xvfb-run (a virtual X server, drawing with Mesa's llvmpipe), the
// autopilot playing from a fresh data folder in the default 540 x 960 window.
// - game thread: this program again under xvfb-run (--game-thread), the game in it, its window
//   drawn every frame. Over five seconds of level 1 (after seven for the splash and the loading
//   scene), the frame thread's processor time per frame without the GL driver: the step (logic) and
//   the frame builder, apart from the renderer's draw calls and the swap, and apart from the driver's
//   rasteriser threads (which a phone's GPU does). The driver's own share of that thread is printed
//   beside it.
// - hidden: the snakedash executable with its window unmapped, as a virtual server with no window
//   manager hides a minimised one: the child's user and system time (all its threads, from
//   /proc/PID/stat) over five seconds, a share of one core in percent; afterwards it is mapped again
//   and the game must draw on (shown_again_cpu_pct).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/Display.hpp"
#include "app/RunLoop.hpp"
#include "app/ServiceOverlay.hpp"
#include "app/Session.hpp"
#include "bench/Spawn.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/RenderFrame.hpp"

// Last: X11 defines macros (None, Status) that the headers above would otherwise meet.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kWarmUp = 7s;  // the splash, the loading scene and the start of the first level
constexpr auto kMeasure = 5s; // each figure's span
constexpr auto kSettle = 1s;  // after hiding, for the game to see it

std::optional<double> g_hiddenPct;

struct GameThread {
    double gameUs = 0, driverUs = 0;
    int frames = 0;
};
std::optional<GameThread> g_gameThread;

double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The child's side, under xvfb-run: the game in a window, its frames timed on this thread. The loop
// draws through a render hook of this program's: a frame builder of its own times the game's share of
// the picture, and the display draws it again with the renderer, timed as the driver's.
int RunGameThread() {
    const fs::path data =
        fs::temp_directory_path() / ("snakedash-bench-game-thread-" + std::to_string(getpid()));
    fs::remove_all(data);
    app::RunOptions options;
    options.dataDir = data.string();
    options.engine.seed = 7;
    options.engine.echoLog = false;
    std::optional<GameThread> out;
    {
        app::Session session(options);
        engine::Engine& e = session.GetEngine();
        app::Display display(e, false);
        app::Autopilot pilot(session, options.dt, {540, 960});
        app::RunLoop loop(session, pilot);
        app::ServiceOverlay overlay(session.StandIns());
        engine::RenderAssets assets(e.GetResources().ContentDir(), e.GetLog());
        assets.Fonts().Get("");
        engine::FrameBuilder builder(assets);
        engine::RenderFrame picture;
        double buildNs = 0, drawNs = 0;
        e.SetRenderHook([&] {
            const double a = ThreadCpuNs();
            builder.Build(e, picture);
            const double b = ThreadCpuNs();
            display.Draw(e, &overlay, e.GetTime().frameCount);
            buildNs = b - a;
            drawNs = ThreadCpuNs() - b;
        });
        session.Start();
        const uint64_t warmUp = 7 * 60, measured = 5 * 60;
        std::vector<double> game, driver;
        for (uint64_t f = 1; f <= warmUp + measured; ++f) {
            std::optional<app::FrameSample> sample = pilot.Next(f);
            if (!sample) break;
            buildNs = drawNs = 0;
            const double a = ThreadCpuNs();
            loop.Frame(*sample);
            const double b = ThreadCpuNs();
            display.Present();
            const double presentNs = ThreadCpuNs() - b;
            if (f <= warmUp) continue;
            // The display's draw builds the picture again: the builder's time counts once, as the game's.
            game.push_back(b - a - drawNs);
            driver.push_back(drawNs - buildNs + presentNs);
        }
        e.SetRenderHook(nullptr);
        const bool inLevel = e.GetScenes().ActiveName() == "Level1";
        if (inLevel && !game.empty())
            out = GameThread{Median(game) / 1e3, Median(driver) / 1e3, static_cast<int>(game.size())};
    }
    fs::remove_all(data);
    if (!out) return 1;
    std::printf("game_thread %.1f %.1f %d\n", out->gameUs, out->driverUs, out->frames);
    return 0;
}

// Runs RunGameThread in a child under its own virtual X server.
std::optional<GameThread> GameThreadUnderXvfb() {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command =
        "xvfb-run -a -s '-screen 0 1280x1024x24' '" + self + "' --game-thread 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return std::nullopt;
    GameThread t;
    bool read = false;
    char line[256];
    while (std::fgets(line, sizeof line, child))
        read = read || std::sscanf(line, "game_thread %lf %lf %d", &t.gameUs, &t.driverUs, &t.frames) == 3;
    if (pclose(child) != 0 || !read) return std::nullopt;
    return t;
}

void BM_WindowGameThread(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<GameThread> t = GameThreadUnderXvfb();
        if (!t) {
            state.SkipWithError("the game did not play level 1 in a window under xvfb-run");
            return;
        }
        g_gameThread = t;
        state.SetIterationTime(t->gameUs / 1e6);
        state.counters["driver_us"] = t->driverUs;
        state.counters["frames"] = t->frames;
    }
}

// The game under its own X server: what the shell started by xvfb-run wrote before becoming the game.
class WindowedGame {
public:
    explicit WindowedGame(const std::string& name)
        : dir_(fs::temp_directory_path() /
               ("snakedash-bench-window-" + name + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string info = (dir_ / "info").string();
        // The shell writes its pid (the game's, after exec), the display and the server's cookie file.
        const std::string script =
            "printf '%s\\n%s\\n%s\\n' \"$$\" \"$DISPLAY\" \"$XAUTHORITY\" > '" + info + ".part' && mv '" +
            info + ".part' '" + info + "' && exec '" + SNAKEDASH_EXE + "' --autoplay --seed 7 --data-dir '" +
            (dir_ / "data").string() + "' --record '" + (dir_ / "frames.txt").string() + "'";
        server_ = bench::SpawnQuiet({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script});
        if (server_ == 0) return;
        for (int i = 0; i < 200 && !fs::exists(info); ++i) std::this_thread::sleep_for(50ms);
        started_ = std::chrono::steady_clock::now();
        std::ifstream in(info);
        std::string display, cookies;
        if (!(in >> game_ >> display >> cookies)) return;
        setenv("XAUTHORITY", cookies.c_str(), 1);
        // A window gone between finding and using it is no reason to stop the benchmark.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // The server takes a moment to accept connections after the shell has run.
        for (int i = 0; i < 100 && !x_; ++i) {
            x_ = XOpenDisplay(display.c_str());
            if (!x_) std::this_thread::sleep_for(50ms);
        }
        for (int i = 0; i < 200 && x_ && !window_; ++i) {
            window_ = FindWindow(DefaultRootWindow(x_));
            if (!window_) std::this_thread::sleep_for(50ms);
        }
    }

    ~WindowedGame() {
        Stop();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Closes the game and its server; the frames it ran per second of its life (the record has a line a
    // frame, written out as it exits), or nothing.
    std::optional<double> Stop() {
        if (x_) XCloseDisplay(x_);
        x_ = nullptr;
        if (game_ > 0) kill(game_, SIGTERM); // SDL turns it into a quit
        const double lived =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        game_ = 0;
        if (server_ > 0) {
            int status = 0;
            waitpid(server_, &status, 0);
        }
        server_ = 0;
        std::ifstream record(dir_ / "frames.txt");
        if (!record) return std::nullopt;
        std::string line;
        long lines = 0;
        while (std::getline(record, line)) ++lines;
        return lines > 1 ? std::optional<double>((lines - 1) / lived) : std::nullopt;
    }

    // Why the game cannot be measured, or empty.
    std::string Problem() const {
        if (server_ == 0) return "cannot start xvfb-run (scripts/deps installs xvfb and xauth)";
        if (game_ <= 0) return "the game under xvfb-run did not start";
        if (!x_) return "cannot open the virtual display";
        if (!window_) return "the game's window did not appear";
        return {};
    }
    bool Running() const { return game_ > 0 && kill(game_, 0) == 0; }

    void Hide() { Map(false); }
    void Show() { Map(true); }

    // Seconds of processor time the game has used so far (user and system, every thread).
    std::optional<double> CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(game_) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return std::nullopt;
        // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // Processor use over span as a share of one core, in percent.
    std::optional<double> CpuPercentOver(std::chrono::duration<double> span) const {
        const auto start = std::chrono::steady_clock::now();
        std::optional<double> before = CpuSeconds();
        std::this_thread::sleep_for(span);
        std::optional<double> after = CpuSeconds();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!before || !after) return std::nullopt;
        return 100 * (*after - *before) / wall;
    }

private:
    Window FindWindow(Window under) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x_, under, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes seen{};
            // The one on screen: a window the game made and replaced is never shown.
            if (XFetchName(x_, children[i], &name) && name) {
                if (std::string(name) == "snakedash" && XGetWindowAttributes(x_, children[i], &seen) &&
                    seen.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
            if (!found) found = FindWindow(children[i]);
        }
        if (children) XFree(children);
        return found;
    }

    void Map(bool shown) {
        if (shown)
            XMapWindow(x_, window_);
        else
            XUnmapWindow(x_, window_);
        XFlush(x_);
    }

    fs::path dir_;
    pid_t server_ = 0;
    pid_t game_ = 0;
    std::chrono::steady_clock::time_point started_;
    Display* x_ = nullptr;
    Window window_ = 0;
};

// The game hidden after the warm-up, then shown again: it must play on.
void BM_WindowHidden(benchmark::State& state) {
    for (auto _ : state) {
        WindowedGame game("hidden");
        if (std::string problem = game.Problem(); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        std::this_thread::sleep_for(kWarmUp);
        game.Hide();
        std::this_thread::sleep_for(kSettle);
        std::optional<double> pct = game.CpuPercentOver(kMeasure);
        game.Show();
        // Drawing again costs far more than a paused loop.
        if (std::optional<double> shown = game.CpuPercentOver(1s))
            state.counters["shown_again_cpu_pct"] = *shown;
        if (!pct || !game.Running()) {
            state.SkipWithError("the game stopped");
            return;
        }
        g_hiddenPct = pct;
        state.SetIterationTime(std::chrono::duration<double>(kMeasure).count());
        state.counters["cpu_pct"] = *pct;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--game-thread") == 0) return RunGameThread();
    benchmark::RegisterBenchmark("BM_WindowGameThread", BM_WindowGameThread)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_WindowHidden", BM_WindowHidden)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    if (g_gameThread)
        std::printf("window_game_thread_us_per_frame: %.1f (the GL driver's calls on that thread: %.1f us, "
                    "median over %d frames of level 1)\n",
                    g_gameThread->gameUs, g_gameThread->driverUs, g_gameThread->frames);
    if (g_hiddenPct) std::printf("hidden_window_cpu_pct: %.1f\n", *g_hiddenPct);
    return 0;
}
