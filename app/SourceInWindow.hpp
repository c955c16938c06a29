#pragma once
// Another source's samples played in a window (the autopilot, a replay): the
// window's closing ends the run and its trips to the background and back ride on
// the samples. While the window is away the other source is not asked, as the
// autopilot would act on frames that never run; a stand-in sample keeps the run
// loop turning over (and paused) until the window is back.
#include "app/InputSource.hpp"

namespace app {

class SourceInWindow final : public InputSource {
public:
    // window: the WindowPlayer, read only for its events and its end.
    SourceInWindow(InputSource& window, InputSource& inner) : window_(window), inner_(inner) {}

    std::optional<FrameSample> Next(uint64_t frame) override;
    engine::Screen FirstScreen() override { return inner_.FirstScreen(); }

private:
    InputSource& window_;
    InputSource& inner_;
    uint64_t innerFrames_ = 0; // samples asked of inner: a replay counts its own lines
    bool away_ = false;
};

} // namespace app
