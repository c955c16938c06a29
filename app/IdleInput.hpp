#pragma once
// Headless without a player: no input, a fixed frame time, the reference screen or one given.
#include "app/InputSource.hpp"

namespace app {

class IdleInput final : public InputSource {
public:
    explicit IdleInput(float dt, engine::Screen screen = {}) : dt_(dt), screen_(screen) {}
    std::optional<FrameSample> Next(uint64_t) override {
        FrameSample s;
        s.dt = dt_;
        s.screen = screen_;
        return s;
    }
    engine::Screen FirstScreen() override { return screen_; }

private:
    float dt_;
    engine::Screen screen_;
};

} // namespace app
