#include "app/HeadlessRunner.hpp"

#include "engine/store/SettingsStore.hpp"

namespace engine {

HeadlessRunner::HeadlessRunner(RunnerOptions options) : options_(std::move(options)) {
    EngineOptions eo;
    eo.contentDir = options_.contentDir;
    eo.contentOverlay = options_.contentOverlay;
    eo.seed = options_.seed;
    eo.echoLog = options_.echoLog;
    engine_ = std::make_unique<Engine>(eo);
    if (!options_.dataDir.empty()) {
        auto store = std::make_unique<SettingsStore>();
        store->Open(options_.dataDir, engine_->GetLog());
        if (store->GetMode() == SettingsStore::Mode::InUse) throw FolderInUse(options_.dataDir);
        engine_->Adopt(std::move(store));
    }
}

HeadlessRunner::~HeadlessRunner() = default;

void HeadlessRunner::Step() {
    Step(FrameInput{});
}

void HeadlessRunner::Step(const FrameInput& input) {
    engine_->Step(input, options_.dt);
}

void HeadlessRunner::Run(uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i) Step();
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, uint64_t maxFrames) {
    for (uint64_t i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

} // namespace engine
