#include "app/RunLoop.hpp"

#include <algorithm>

#include "app/Display.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/host/FramePacer.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/host/HostClock.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/shared/StoredProgress.hpp"
#include "sdk/desktop/DesktopServices.hpp"

namespace app {

RunLoop::RunLoop(Session& session, InputSource& input, Display* display)
    : session_(session), input_(input), display_(display), overlay_(session.StandIns()),
      screen_(input.FirstScreen()) {
    engine::Engine& e = session_.GetEngine();
    e.Provide<engine::Screen>(&screen_);
    TellAdsTheScreen();
    e.SetRenderHook([this] {
        engine::Engine& engine = session_.GetEngine();
        uint64_t frame = engine.GetTime().frameCount;
        if (display_ && !paused_ && display_->WantsFrame(frame)) display_->Draw(engine, &overlay_, frame);
    });
    if (display_ && !display_->Offscreen()) {
        clock_ = std::make_unique<engine::HostClock>();
        ownPacer_ = std::make_unique<engine::FramePacer>(*clock_, display_->Window().RefreshRate());
        pacer_ = ownPacer_.get();
    }
}

RunLoop::~RunLoop() {
    engine::Engine& e = session_.GetEngine();
    e.SetRenderHook(nullptr);
    e.Provide<engine::Screen>(nullptr);
}

void RunLoop::SetScreen(const engine::Screen& screen) {
    if (screen == screen_) return;
    screen_ = screen;
    TellAdsTheScreen();
    // Canvases scale to the screen; lay them out again for the new one.
    for (engine::Canvas* c : session_.GetEngine().FindObjectsOfType<engine::Canvas>()) c->Relayout();
}

void RunLoop::TellAdsTheScreen() {
    const double dp = ServiceOverlay::Density(screen_);
    // A replayed screen may be a sliver: its long side in dp can pass what an int holds.
    auto inDp = [dp](float pixels) {
        const double v = dp > 0 ? pixels / dp : 1.0;
        return static_cast<int>(std::clamp(v, 1.0, 1e6));
    };
    session_.StandIns().GetDesktopAds().SetScreen(inDp(screen_.width), inDp(screen_.height));
}

bool RunLoop::Frame(const FrameSample& sample) {
    if (paused_ && sample.event != engine::AppLifecycle::Foreground) return false;
    engine::Engine& engine = session_.GetEngine();
    SetScreen(sample.screen);
    float dt = sample.dt;
    if (sample.event == engine::AppLifecycle::Background) {
        session_.StandIns().GetAppState().Raise(engine::AppLifecycle::Background);
        paused_ = true; // this frame still runs, undrawn, so the game hears of it at once
    }
    if (sample.event == engine::AppLifecycle::Foreground) {
        session_.StandIns().GetAppState().Raise(engine::AppLifecycle::Foreground);
        // The time away is no frame time: the game goes on as if it had never left.
        if (paused_) dt = lastDt_;
        paused_ = false;
    }

    engine::FrameInput input = sample.input;
    if (input.pointerCancelled) EndPress(true); // before any new press of the same frame
    bool pressed = input.pointerHeld && !wasHeld_;
    wasHeld_ = input.pointerHeld;
    if (pressed) PressAt(input.pointer);
    FollowPress(input);
    // A press on a control is that control's while it lasts, and one on a button until it
    // becomes a drag: a finger's shake on a button must neither steer nor start the run.
    if (pressOnControl_ || buttonPress_ || overlay_.CoversGame()) {
        input.pointerHeld = false;
        input.mouseX = 0;
    }
    engine.Step(input, dt);
    lastDt_ = dt;
    if (display_) display_->Present();
    levels_.Observe(engine);
    return true;
}

void RunLoop::PressAt(engine::Vec2 point) {
    buttonPress_.reset();
    pressOnControl_ = overlay_.Press(point, screen_);
    if (pressOnControl_) return;
    if (engine::Button* button = engine::Button::FindAt(session_.GetEngine(), point))
        buttonPress_.emplace(*button, point);
}

void RunLoop::FollowPress(const engine::FrameInput& input) {
    if (input.pointerHeld) {
        if (buttonPress_ && !buttonPress_->Hold(input.pointer)) buttonPress_.reset(); // a drag: the game's
        heldAt_ = input.pointer;
        return;
    }
    EndPress(false);
}

void RunLoop::EndPress(bool cancelled) {
    if (buttonPress_) {
        if (cancelled) buttonPress_->Cancel();
        // Where the finger was last seen is where it lifted: a lifted pointer's position may be stale.
        buttonPress_->Release(heldAt_);
    }
    buttonPress_.reset();
    pressOnControl_ = false;
    wasHeld_ = false;
}

uint64_t RunLoop::Run(const RunLimits& limits) {
    uint64_t ran = 0;
    while (Turn(limits, ran)) {
    }
    return ran;
}

bool RunLoop::Turn(const RunLimits& limits, uint64_t& ran) {
    // Checked before the source is asked, so reaching a limit uses up no sample.
    if (limits.frames && ran >= *limits.frames) return false;
    if (limits.levels && levels_.Finished() >= *limits.levels) return false;
    if (paused_ && pacer_) pacer_->Idle();
    // If samples 1 to 10 run, 11 reports the background, 12 to 20 are skipped and 21 brings the
    // game back, samples_ is 21 while ran is 12.
    std::optional<FrameSample> sample = input_.Next(++samples_);
    if (!sample) return false;
    // True although nothing ran: the caller has to keep asking, or the sample that ends the pause
    // would never be read.
    if (!Frame(*sample)) return true;
    ++ran;
    if (pacer_ && !paused_) pacer_->FrameShown();
    return true;
}

std::string RunLoop::Summary() {
    const engine::SettingsStore& store = engine::Settings(session_.GetEngine());
    using game::StoredProgress;
    return "run: " + std::to_string(levels_.Won()) + " levels won, " + std::to_string(levels_.Lost()) +
           " lost, money " + std::to_string(StoredProgress::Read(store, StoredProgress::kMoney)) +
           ", length " + std::to_string(StoredProgress::Read(store, StoredProgress::kLength));
}

} // namespace app
