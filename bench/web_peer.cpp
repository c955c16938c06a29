// The native peer of the browser test's figures, run by `scripts/web test` on the same machine in
// the same run: the autopilot (seed 7, fresh data folder) drawn offscreen every frame at the phone
// viewport's drawable size, 1170 × 2532.
// - native_first_frame_ms: from this program's start to the first frame drawn and finished, as the
//   page's figure runs from its load to its first frame.
// - native_frame_ms_median: the median time of a frame (step, draw, glFinish) over the first 20
//   seconds of game time; unpaced, where the page's frames follow the display's 60 Hz.
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/Display.hpp"
#include "app/RunLoop.hpp"
#include "app/ServiceOverlay.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point g_start = Clock::now();

constexpr engine::Screen kScreen{1170, 2532};
constexpr int kFrames = 1200;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

} // namespace

int main() {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "snakedash-web-peer";
    std::filesystem::remove_all(data);
    app::RunOptions so;
    so.dataDir = data.string();
    so.engine.seed = 7;
    app::Session session(so);
    engine::Engine& engine = session.GetEngine();
    engine.GetLog().SetEcho(false);
    engine.GetLog().SetCapture(false);
    app::Display display(engine, true, kScreen);
    app::Autopilot pilot(session, so.dt, kScreen);
    app::RunLoop loop(session, pilot);
    // The loop draws only a window's frames; this one draws every frame offscreen.
    app::ServiceOverlay overlay(session.StandIns());
    engine.SetRenderHook([&] { display.Draw(engine, &overlay, engine.GetTime().frameCount); });
    session.Start();

    std::vector<double> frames;
    double firstFrame = 0;
    uint64_t ran = 0;
    app::RunLimits limits;
    limits.frames = kFrames;
    for (;;) {
        const Clock::time_point t = Clock::now();
        if (!loop.Turn(limits, ran)) break;
        glFinish();
        frames.push_back(MsSince(t));
        if (ran == 1) firstFrame = MsSince(g_start);
    }
    std::filesystem::remove_all(data);
    engine.SetRenderHook(nullptr);
    std::nth_element(frames.begin(), frames.begin() + static_cast<long>(frames.size() / 2), frames.end());
    std::printf("native_first_frame_ms: %.0f\n", firstFrame);
    std::printf("native_frame_ms_median: %.1f\n", frames.empty() ? 0.0 : frames[frames.size() / 2]);
    return 0;
}
