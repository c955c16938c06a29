#pragma once
// Steps an engine at a fixed frame time with injected input. The tests and
// the executable share it, so what a test sees is what a headless run does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.hpp"

namespace engine {

struct RunnerOptions {
    std::string contentDir;     // default: the source tree's content/
    std::string contentOverlay; // searched before contentDir, file by file
    std::string dataDir;        // settings store and logs; empty keeps the store in memory
    uint64_t seed = 0;
    float dt = 1.0f / 60.0f;
    bool echoLog = false;
};

class HeadlessRunner {
public:
    // Throws FolderInUse when another game holds the data folder.
    explicit HeadlessRunner(RunnerOptions options = {});
    ~HeadlessRunner();

    Engine& GetEngine() { return *engine_; }
    const RunnerOptions& Options() const { return options_; }

    // One frame with the given input, or with none.
    void Step();
    void Step(const FrameInput& input);
    void Run(uint64_t frames);
    // Steps until the predicate holds or the limit is reached; true when it held.
    bool RunUntil(const std::function<bool()>& done, uint64_t maxFrames);

private:
    RunnerOptions options_;
    std::unique_ptr<Engine> engine_;
};

} // namespace engine
