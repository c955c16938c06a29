#pragma once
// The tests' engine context: an engine of its own, with no game, services or data folder (its
// settings live in memory), stepped frame by frame at a fixed frame time with the input a test
// gives it. A test of the whole game plays an app::Session instead.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Engine.hpp"

namespace testing_support {

struct ContextOptions {
    // Content folders (default: the source tree's content/) and the seed of every random draw; the
    // log keeps its lines for the test and prints none.
    engine::EngineOptions engine{.contentDir = {}, .contentOverlay = {}, .seed = 0, .echoLog = false};
    float dt = 1.0f / 60.0f;
};

class TestContext {
public:
    explicit TestContext(const ContextOptions& options = {})
        : dt_(options.dt), engine_(std::make_unique<engine::Engine>(options.engine)) {}

    engine::Engine& GetEngine() { return *engine_; }

    // One frame with the given input, or with none.
    void Step(const engine::FrameInput& input = {}) { engine_->Step(input, dt_); }
    void Run(uint64_t frames) {
        for (uint64_t i = 0; i < frames; ++i) Step();
    }
    // Steps until the predicate holds or the limit is reached; true when it held.
    bool RunUntil(const std::function<bool()>& done, uint64_t maxFrames) {
        for (uint64_t i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

private:
    float dt_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace testing_support
