// The game's processor use in a real window: the snakedash executable under xvfb-run (a virtual X
// server, drawing with Mesa's llvmpipe), the autopilot playing from a fresh data folder in the
// default 540 x 960 window. After a few seconds for the splash and the first level to come up, the
// child's user and system time (all its threads, from /proc/PID/stat) over five seconds of wall time:
// - playing: the window shown, the game drawing every frame (the counter frames_per_s, from the
//   game's input record, says it kept to the display's rate);
// - hidden: the window unmapped, as a virtual server with no window manager hides a minimised one;
//   afterwards it is mapped again and the game must draw on (shown_again_cpu_pct).
// The last lines printed are both shares of one core, in percent.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/Spawn.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kWarmUp = 7s;  // the splash, the loading scene and the start of the first level
constexpr auto kMeasure = 5s; // each figure's span
constexpr auto kSettle = 1s;  // after hiding, for the game to see it

std::optional<double> g_playingPct, g_hiddenPct;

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

// The game playing, its window shown, or hidden after the warm-up (and shown again at the end, when it
// must play on).
void BM_WindowCpu(benchmark::State& state, bool hidden) {
    for (auto _ : state) {
        WindowedGame game(hidden ? "hidden" : "playing");
        if (std::string problem = game.Problem(); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        std::this_thread::sleep_for(kWarmUp);
        if (hidden) {
            game.Hide();
            std::this_thread::sleep_for(kSettle);
        }
        std::optional<double> pct = game.CpuPercentOver(kMeasure);
        if (hidden) {
            game.Show();
            // Drawing again costs far more than a paused loop.
            if (std::optional<double> shown = game.CpuPercentOver(1s))
                state.counters["shown_again_cpu_pct"] = *shown;
        }
        if (!pct || !game.Running()) {
            state.SkipWithError("the game stopped");
            return;
        }
        (hidden ? g_hiddenPct : g_playingPct) = pct;
        state.SetIterationTime(std::chrono::duration<double>(kMeasure).count());
        state.counters["cpu_pct"] = *pct;
        // Start-up included: a little under the display's rate.
        if (std::optional<double> fps = game.Stop(); fps && !hidden) state.counters["frames_per_s"] = *fps;
    }
}

} // namespace

int main(int argc, char** argv) {
    for (bool hidden : {false, true})
        benchmark::RegisterBenchmark(hidden ? "BM_WindowHidden" : "BM_WindowPlaying", BM_WindowCpu, hidden)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    if (g_playingPct) std::printf("window_cpu_pct_playing: %.1f\n", *g_playingPct);
    if (g_hiddenPct) std::printf("hidden_window_cpu_pct: %.1f\n", *g_hiddenPct);
    return 0;
}
