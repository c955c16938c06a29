#pragma once
// Where each frame's input comes from: nothing (headless), the window, a replay
// file, the autopilot. One sample per frame, asked in frame order; the run loop
// treats every source alike, so recording and replaying see only samples.
#include <cstdint>
#include <optional>

#include "engine/core/AppLifecycle.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Screen.hpp"

namespace app {

struct FrameSample {
    engine::FrameInput input; // pointer in the pixels of screen, origin bottom left
    float dt = 1.0f / 60.0f;
    engine::Screen screen;                                   // the screen the game sees this frame
    engine::AppLifecycle event = engine::AppLifecycle::None; // the host's news about the app
    bool operator==(const FrameSample&) const = default;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // The frame-th sample asked (from 1; a paused game's samples count too); nothing when the source has
    // ended (a replay ran out, the window closed).
    virtual std::optional<FrameSample> Next(uint64_t frame) = 0;
    // The screen of the first frame, known before the first scene loads (its canvases lay out to it).
    virtual engine::Screen FirstScreen() { return {}; }
};

} // namespace app
