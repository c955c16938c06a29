#pragma once
// Headless without a player: no input, a fixed frame time, the reference screen.
#include "app/InputSource.hpp"

namespace app {

class IdleInput final : public InputSource {
public:
    explicit IdleInput(float dt) : dt_(dt) {}
    std::optional<FrameSample> Next(uint64_t) override {
        FrameSample s;
        s.dt = dt_;
        return s;
    }

private:
    float dt_;
};

} // namespace app
