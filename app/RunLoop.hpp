#pragma once
// Runs a session frame by frame from an input source: keeps the screen the game
// sees in step with the source, passes the app's trips to the background on to
// the ad stand-in, turns a pointer press into a press on the services' overlay
// or, failing that, one followed on the top-most button under it (a press on the
// overlay is kept from the game until it lifts; one on a button until it lifts,
// pressing the button, or moves off as a drag, which the game gets), steps the
// engine (which draws through the display at its rendering point) and counts
// finished levels.
// In the background the game is paused: from the frame that reports it to the
// one that reports the foreground no frame is drawn and none but that first one
// runs, and the frame back runs with the frame time of the last one before.
// In a window a frame pacer keeps the loop from spinning; headless it never waits.
// A replayed source gives the same frames as the run it recorded.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/InputSource.hpp"
#include "app/LevelCounter.hpp"
#include "app/ServiceOverlay.hpp"
#include "engine/ui/ButtonPress.hpp"

namespace engine {
class FramePacer;
class HostClock;
} // namespace engine

namespace app {

class Display;
class Session;

struct RunLimits {
    std::optional<uint64_t> frames;
    std::optional<int> levels;
};

class RunLoop {
public:
    // Gives the engine the source's first screen now: build the loop before the first scene loads. A
    // display with a window gets a pacer at its display's rate.
    RunLoop(Session& session, InputSource& input, Display* display = nullptr);
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    ~RunLoop();

    // Paces the loop with pacer (kept by the caller) instead; nullptr: never waits.
    void SetPacer(engine::FramePacer* pacer) { pacer_ = pacer; }

    // Frames until a limit is reached or the source ends; the number run (paused samples not counted).
    uint64_t Run(const RunLimits& limits);
    // One turn of Run, for a host that calls the loop once a frame (a browser); ran counts the frames
    // run. False once a limit is reached or the source has ended.
    bool Turn(const RunLimits& limits, uint64_t& ran);
    // One frame from a sample; false when the game is paused and the sample does not bring it back.
    bool Frame(const FrameSample& sample);
    bool Paused() const { return paused_; }

    // One line for the end of a run: levels won and lost, and the stored money and length.
    std::string Summary();

private:
    // The ad stand-in sizes its banners for the screen it is drawn on, as an SDK does for its device.
    void TellAdsTheScreen();
    void SetScreen(const engine::Screen& screen);
    // Gives a press to the services' overlay or, failing that, follows it on the top-most button.
    void PressAt(engine::Vec2 point);
    // Follows the press while held and ends it when the pointer lifts.
    void FollowPress(const engine::FrameInput& input);
    // The press is over, lifted or cancelled (a cancelled one presses nothing).
    void EndPress(bool cancelled);

    Session& session_;
    InputSource& input_;
    Display* display_;
    ServiceOverlay overlay_;
    LevelCounter levels_;
    engine::Screen screen_;
    bool wasHeld_ = false;
    bool pressOnControl_ = false; // the pointer went down on a service's control and has not lifted since
    std::optional<engine::ButtonPress> buttonPress_; // a press on a button, until it lifts or drags
    engine::Vec2 heldAt_{0, 0};                      // the pointer in the last frame it was held
    bool paused_ = false;                            // in the background
    float lastDt_ = 1.0f / 60.0f;                    // of the last frame run
    uint64_t samples_ = 0; // asked of the source, paused ones too: a replay numbers its lines so
    std::unique_ptr<engine::HostClock> clock_;
    std::unique_ptr<engine::FramePacer> ownPacer_;
    engine::FramePacer* pacer_ = nullptr;
};

} // namespace app
