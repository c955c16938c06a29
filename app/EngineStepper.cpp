/*
 * Builds an engine from the run's options, gives it an opened settings store when a data folder is
 * named, and steps it with the fixed dt_.
 */
#include "app/EngineStepper.hpp"

#include "engine/store/SettingsStore.hpp"

namespace app {

EngineStepper::EngineStepper(const RunOptions& options)
    : dt_(options.dt), engine_(std::make_unique<engine::Engine>(options.engine)) {
    if (!options.dataDir.empty()) {
        auto store = std::make_unique<engine::SettingsStore>();
        store->Open(options.dataDir, engine_->GetLog());
        // Both lock checks come before Adopt, so the engine never gets a store whose folder is not
        // held.
        if (store->GetMode() == engine::SettingsStore::Mode::InUse)
            throw engine::FolderInUse(options.dataDir);
        if (store->GetMode() == engine::SettingsStore::Mode::Unlocked)
            throw engine::FolderInUse(options.dataDir, store->LockError());
        engine_->Adopt(std::move(store));
    }
}

EngineStepper::~EngineStepper() = default;

void EngineStepper::Step() {
    Step(engine::FrameInput{});
}

void EngineStepper::Step(const engine::FrameInput& input) {
    engine_->Step(input, dt_);
}

void EngineStepper::Run(uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i) Step();
}

bool EngineStepper::RunUntil(const std::function<bool()>& done, uint64_t maxFrames) {
    for (uint64_t i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    // Asked once more so that a condition met by the last allowed step counts; with maxFrames 0
    // this is the only check.
    return done();
}

} // namespace app
