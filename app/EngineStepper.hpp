#pragma once
// Owns a session's engine and the settings store of the run's data folder. The run loop steps
// the engine itself; Step, Run and RunUntil step it at the run's fixed frame time with injected
// input, for the benchmarks and the tests that play a whole session. Tests of the engine alone
// have a context of their own (tests/TestContext.hpp).
#include <cstdint>
#include <functional>
#include <memory>

#include "app/RunOptions.hpp"
#include "engine/core/Engine.hpp"

namespace app {

class EngineStepper {
public:
    // Takes the engine's options, the data folder and the frame time. Throws engine::FolderInUse when
    // another game holds the data folder or it cannot be locked.
    explicit EngineStepper(const RunOptions& options = {});
    ~EngineStepper();

    engine::Engine& GetEngine() { return *engine_; }

    // One frame with the given input, or with none.
    void Step();
    void Step(const engine::FrameInput& input);
    void Run(uint64_t frames);
    // Steps until the predicate holds or the limit is reached; true when it held.
    bool RunUntil(const std::function<bool()>& done, uint64_t maxFrames);

private:
    float dt_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace app
