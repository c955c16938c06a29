// Disk syncs a played level costs the frame thread. The autopilot plays ten levels from the splash on a
// fresh data folder (seed 7, as the ten-level run does: wins, purchases, payouts), headless; every fsync
// and fdatasync the process makes from the first frame to the store's closing after the last level
// (SQLite's commits and checkpoints among them; opening the store comes before and is not counted) is
// counted by the thread that made it, through wrappers of the two calls that this binary puts in front
// of the C library's. The last line is the frame thread's count per level.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/Autopilot.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "bench/RunAll.hpp"
#include "game/services/ServiceStartup.hpp"

namespace {

std::atomic<bool> g_counting{false};
std::thread::id g_frameThread;
std::atomic<long> g_frameSyncs{0}, g_otherSyncs{0};

void CountSync() {
    if (!g_counting.load()) return;
    if (std::this_thread::get_id() == g_frameThread)
        ++g_frameSyncs;
    else
        ++g_otherSyncs;
}

using SyncCall = int (*)(int);

SyncCall Next(const char* name) {
    auto* call = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
    if (!call) {
        std::fprintf(stderr, "no %s behind this binary's\n", name);
        std::abort();
    }
    return call;
}

} // namespace

extern "C" int fsync(int fd) {
    static const SyncCall next = Next("fsync");
    CountSync();
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const SyncCall next = Next("fdatasync");
    CountSync();
    return next(fd);
}

namespace {

struct Counts {
    long frame = 0, other = 0;
};

constexpr int kLevels = 10;

Counts PlayLevels(const std::filesystem::path& dataDir) {
    std::filesystem::remove_all(dataDir);
    app::RunOptions options;
    options.engine.seed = 7;
    options.dataDir = dataDir.string();
    game::ServiceStartup::isInitialized = false; // process-wide, set by the previous play
    g_frameSyncs = 0;
    g_otherSyncs = 0;
    {
        app::Session session(options);
        session.GetEngine().GetLog().SetEcho(false);
        app::Autopilot pilot(session, options.dt);
        app::RunLoop loop(session, pilot);
        g_frameThread = std::this_thread::get_id();
        g_counting = true;
        session.Start();
        app::RunLimits limits;
        limits.levels = kLevels;
        limits.frames = 20000 * kLevels;
        loop.Run(limits);
    }
    g_counting = false;
    return {g_frameSyncs.load(), g_otherSyncs.load()};
}

Counts g_last;
long g_plays = 0;
long g_frameTotal = 0, g_otherTotal = 0;

void BM_PlayedLevelSyncs(benchmark::State& state) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("snakedash-bench-syncs-" + std::to_string(::getpid()));
    for (auto _ : state) {
        g_last = PlayLevels(dataDir);
        ++g_plays;
        g_frameTotal += g_last.frame;
        g_otherTotal += g_last.other;
    }
    std::filesystem::remove_all(dataDir);
    state.counters["frame_thread_syncs"] = double(g_last.frame);
    state.counters["other_thread_syncs"] = double(g_last.other);
}

BENCHMARK(BM_PlayedLevelSyncs)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!bench::RunAll(argc, argv)) return 1;
    if (g_plays == 0) {
        std::fprintf(stderr, "no level was played\n");
        return 1;
    }
    const double levels = double(g_plays) * kLevels;
    std::printf("syncs per level on other threads: %.1f\n", double(g_otherTotal) / levels);
    std::printf("frame_thread_syncs_per_level: %.1f\n", double(g_frameTotal) / levels);
    return 0;
}
