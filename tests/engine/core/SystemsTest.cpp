/*
 * Checks what an engine offers besides its scenes: the systems it is born with, callbacks at fixed
 * points of the frame, and services handed to it by Adopt and fetched by type. The tests mostly
 * work by order: recorders, phases and services write lines to one Journal, and the collected
 * lines are compared with the expected sequence.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/store/SettingsStore.hpp"
#include "tests/TestContext.hpp"
#include "tests/engine/core/Recorder.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;
using Lines = std::vector<std::string>;

namespace {

// A service that says when it goes and when a component reaches it.
struct Counter {
    std::string name;
    // Not owned. The destructor writes to it, so the journal has to outlive the engine that holds
    // the service.
    Journal* journal;
    Counter(std::string n, Journal& j) : name(std::move(n)), journal(&j) {}
    ~Counter() { journal->Add(name + " freed"); }
    void Use(const std::string& by) { journal->Add(name + " used by " + by); }
};

// A type of its own, so adopting one leaves an adopted Counter in place where a second Counter
// would replace it.
struct Later : Counter {
    using Counter::Counter;
};

EngineOptions Quiet() {
    EngineOptions o;
    o.echoLog = false;
    return o;
}

class UsesCounter : public Component {
public:
    // Get throws for a service the engine does not have, so this works only while the Counter is
    // still held during teardown.
    void OnDestroy() override { GetEngine().Get<Counter>().Use("OnDestroy"); }
};

} // namespace

TEST(EngineSystems, EveryEngineHasTheSystemsOfTheFloorsAboveCore) {
    Engine e(Quiet());
    EXPECT_NO_THROW(Physics(e));
    EXPECT_NO_THROW(Animations(e));
    EXPECT_NO_THROW(Settings(e));
    // Components play through the same service the host attaches its output to.
    EXPECT_EQ(&e.GetAudio(), static_cast<SoundPlayer*>(&e.Get<Audio>()));
    EXPECT_THROW(e.Get<Counter>(), std::logic_error);
}

TEST(EngineSystems, PhasesRunAtTheirPointsOfTheFrame) {
    Journal journal;
    testing_support::TestContext runner;
    Engine& e = runner.GetEngine();
    testing_support::RegisterRecorder(e);
    // Added in the opposite order to the one they run in: the phase decides the place in the
    // frame, not the order of the calls.
    e.AddPhase(FramePhase::Animation, [&](Engine&) { journal.Add("animation phase"); });
    e.AddPhase(FramePhase::Physics, [&](Engine&) { journal.Add("physics phase"); });
    SceneObject& o = e.ActiveScene().CreateObject("a");
    auto made = e.Registry().Get<Recorder>().create();
    auto* r = static_cast<Recorder*>(made.get());
    r->label = "a";
    r->journal = &journal;
    // With no delay, the call made in Start still lands in the same frame, after Update.
    r->onStart = [](Recorder& self) { self.Invoke("Ping", 0); };
    o.AddComponent(std::move(made));
    // Drops the lines written while adding the component, so the next Take holds exactly one
    // frame.
    journal.Take();

    runner.Step();
    EXPECT_EQ(journal.Take(),
              (Lines{"a.Start", "physics phase", "a.Update", "a.Ping", "animation phase", "a.LateUpdate"}));
}

TEST(EngineSystems, AdoptedServicesOutliveTheScenesAndGoInReverseOrder) {
    Journal journal;
    {
        Engine e(Quiet());
        e.OnSceneUnloading([&](Scene& s) { journal.Add("unloading " + s.Name()); });
        e.Adopt(std::make_unique<Counter>("first", journal));
        e.Adopt(std::make_unique<Counter>("counter", journal)); // in place of the first, which goes now
        e.Adopt(std::make_unique<Later>("later", journal));
        EXPECT_EQ(journal.Take(), (Lines{"first freed"}));
        e.ActiveScene().CreateObject("user").AddComponent<UsesCounter>();
    }
    // Leaving the block destroys the engine. Components go first and can still use the services,
    // then the scenes are announced, and the services are freed last, the latest adopted first.
    EXPECT_EQ(journal.Take(), (Lines{"counter used by OnDestroy", "unloading Untitled",
                                     "unloading DontDestroyOnLoad", "later freed", "counter freed"}));
}
