#pragma once
// Runs a session frame by frame from an input source: keeps the screen the game
// sees in step with the source, passes the app's trips to the background on to
// the ad stand-in, turns a pointer press into a press on the services' overlay
// or, failing that, on the top-most button under it (a press that lands on
// either is kept from the game until it lifts), steps the engine (which
// draws through the display at its rendering point) and counts finished levels.
// A replayed source gives the same frames as the run it recorded.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/InputSource.hpp"
#include "app/LevelCounter.hpp"
#include "app/ServiceOverlay.hpp"

namespace app {

class Display;
class Session;

struct RunLimits {
    std::optional<uint64_t> frames;
    std::optional<int> levels;
};

class RunLoop {
public:
    // Gives the engine the source's first screen now: build the loop before the first scene loads.
    RunLoop(Session& session, InputSource& input, Display* display = nullptr);
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    ~RunLoop();

    // Called once a frame when the source is not the window but a window is open; false stops the run.
    void SetEventPump(std::function<bool()> pump) { pump_ = std::move(pump); }

    // Frames until a limit is reached, the source ends or the pump says stop; the number run.
    uint64_t Run(const RunLimits& limits);
    // One frame from a sample.
    void Frame(const FrameSample& sample);

    // One line for the end of a run: levels won and lost, and the stored money and length.
    std::string Summary();

private:
    void SetScreen(const engine::Screen& screen);
    // Gives a press to the services' overlay or, failing that, the top-most button; true when one took it.
    bool PressControlAt(engine::Vec2 point);

    Session& session_;
    InputSource& input_;
    Display* display_;
    ServiceOverlay overlay_;
    LevelCounter levels_;
    engine::Screen screen_;
    bool wasHeld_ = false;
    bool pressOnControl_ = false; // the pointer went down on a control and has not lifted since
    std::function<bool()> pump_;
};

} // namespace app
