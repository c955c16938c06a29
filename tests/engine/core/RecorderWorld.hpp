#pragma once
// The world of the hook, routine and widget tests: an engine of the tests' context with the
// recording component registered, and the journal its recorders write to.
#include <string>
#include <utility>

#include "engine/core/Routine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "tests/TestContext.hpp"
#include "tests/engine/core/Recorder.hpp"

namespace testing_support {

struct RecorderWorld {
    Journal journal; // outlives the runner, whose scenes write to it as they unload
    TestContext runner;

    explicit RecorderWorld(const ContextOptions& options = {}) : runner(options) { RegisterRecorder(E()); }
    engine::Engine& E() { return runner.GetEngine(); }

    // A recorder on a new object of the active scene (authored inactive, or under parent, when
    // asked) that journals from its first hook on; its line "Added" follows the hooks adding it ran.
    Recorder& Add(const std::string& label, bool active = true, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o =
            E().ActiveScene().CreateObject(label, parent ? &parent->GetTransform() : nullptr);
        if (!active) o.SetActive(false);
        auto made = E().Registry().Get<Recorder>().create();
        auto* r = static_cast<Recorder*>(made.get());
        r->label = label;
        r->journal = &journal;
        o.AddComponent(std::move(made));
        r->Add("Added");
        return *r;
    }
};

// Journals "tick" every frame until it ends.
inline engine::Routine Ticks(Recorder& r) {
    for (;;) {
        r.Add("tick");
        co_await engine::NextFrame{};
    }
}

} // namespace testing_support
