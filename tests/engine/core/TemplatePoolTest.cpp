/*
 * Checks that copies of a template are reused: a spawned copy whose time is up is hidden and kept,
 * and a later Spawn hands the same object out again, restarted. World loads a small scene and
 * points the Burst template's recorder at a journal, so the hooks of its copies can be compared
 * line by line. Time moves only by the runner's fixed steps, which makes the frame in which a copy
 * ends predictable.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Template.hpp"
#include "engine/core/TemplatePool.hpp"
#include "tests/TestContext.hpp"
#include "tests/engine/core/Linker.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

struct World {
    Journal journal; // outlives the runner, whose scenes write to it as they go
    testing_support::TestContext runner{Options()};
    const Template* burst = nullptr;

    World() {
        testing_support::RegisterTestComponents(E());
        E().GetScenes().LoadBuildList();
        E().GetScenes().LoadSceneNow("Small");
        burst = &E().GetResources().GetTemplate("Burst");
        // Copies carry the journal of the template's recorder.
        burst->Root().GetComponent<Recorder>()->journal = &journal;
    }
    // Static because it runs while the members are being initialized, before the constructor body.
    static testing_support::ContextOptions Options() {
        testing_support::ContextOptions o;
        o.engine.contentDir = std::string(SNAKEDASH_TEST_DATA) + "/content";
        // The lifetimes below rely on this step: 0.25 s is over in the third frame and 0.15 s in
        // the second.
        o.dt = 0.1f;
        return o;
    }
    Engine& E() { return runner.GetEngine(); }
    SceneObject& Spawn(Vec3 at, float lifetime) {
        return E().Pool().Spawn(*burst, at, IdentityQuat(), lifetime);
    }
};

} // namespace

TEST(TemplatePool, ACopyWhoseTimeIsUpIsHiddenAndComesBackAsANewOneWould) {
    World w;
    SceneObject& first = w.Spawn(Vec3(1, 0, 0), 0.25f);
    // After 0.2 s the copy is still out, so there is no OnDisable yet.
    w.runner.Run(2);
    EXPECT_EQ(w.journal.Take(),
              (std::vector<std::string>{"burst.OnCreate", "burst.OnEnable", "burst.Start", "burst.Update",
                                        "burst.LateUpdate", "burst.Update", "burst.LateUpdate"}));
    w.runner.Run(1); // 0.3 s: hidden at the frame's end, not destroyed
    EXPECT_EQ(w.journal.Take(),
              (std::vector<std::string>{"burst.Update", "burst.LateUpdate", "burst.OnDisable"}));
    EXPECT_FALSE(first.ActiveSelf());
    EXPECT_FALSE(first.IsDestroyed());
    EXPECT_EQ(w.E().Pool().KeptCount(*w.burst), 1u);

    SceneObject& later = w.E().ActiveScene().CreateObject("Later");
    later.AddComponent<Recorder>();
    SceneObject& again = w.Spawn(Vec3(0, 2, 0), 0.25f);
    // The same address shows that the kept object came back and no new one was made.
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.ActiveInHierarchy());
    EXPECT_EQ(again.GetTransform().Position(), Vec3(0, 2, 0));
    EXPECT_EQ(w.E().Pool().KeptCount(*w.burst), 0u);
    // It starts again before its next Update, and is listed after what was made while it was kept.
    std::vector<Recorder*> recorders = w.E().FindObjectsOfType<Recorder>();
    // With fewer than two entries, size() - 2 would wrap around, as it is unsigned.
    ASSERT_GE(recorders.size(), 2u);
    EXPECT_EQ(&recorders.back()->Object(), &again);
    EXPECT_EQ(&recorders[recorders.size() - 2]->Object(), &later);
    // Drops the lines from coming back, leaving only those of the next frame. Start is among them,
    // but OnCreate is not.
    w.journal.Take();
    w.runner.Run(1);
    EXPECT_EQ(w.journal.Take(),
              (std::vector<std::string>{"burst.Start", "burst.Update", "burst.LateUpdate"}));
}

TEST(TemplatePool, CopiesOutTogetherAreDistinctAndNoneIsKeptThatWasDestroyedOrWhoseSceneWent) {
    World w;
    SceneObject& a = w.Spawn(Vec3(0, 0, 0), 0.15f);
    SceneObject& b = w.Spawn(Vec3(0, 0, 0), 0.15f);
    EXPECT_NE(&a, &b);
    // The reference b cannot be used once its object is freed; the weak one can still be asked.
    Weak<SceneObject> weakB = b.WeakRef();
    w.E().Destroy(b);
    w.runner.Run(2);
    EXPECT_EQ(weakB.Get(), nullptr); // destroyed and freed
    EXPECT_EQ(w.E().Pool().KeptCount(*w.burst), 1u) << "only the copy that was not destroyed";
    // With a single copy kept, Spawn has to return that one, and its time starts anew: two more
    // frames put it back.
    EXPECT_EQ(&w.Spawn(Vec3(0, 0, 0), 0.15f), &a);
    w.runner.Run(2);
    EXPECT_EQ(w.E().Pool().KeptCount(*w.burst), 1u);

    // The copy a goes with the old scene, so its reference must not be used from here on. The next
    // copy is judged by its scene, not its address, since a new object may get the memory of a
    // freed one.
    w.E().GetScenes().LoadSceneNow("Loadable");
    EXPECT_EQ(w.E().Pool().KeptCount(*w.burst), 0u) << "kept copies go with their scene";
    SceneObject& fresh = w.Spawn(Vec3(0, 0, 0), 0.15f);
    EXPECT_EQ(fresh.GetScene(), &w.E().ActiveScene());
    EXPECT_TRUE(fresh.ActiveInHierarchy());
}

TEST(TemplatePool, AnEffectOverBeforeItsTimeGoesBackAtTheFramesEndAndAnyOtherObjectIsDestroyed) {
    World w;
    // Ten seconds is far longer than the few frames run here, so only End can be what hides the
    // copy.
    SceneObject& copy = w.Spawn(Vec3(0, 0, 0), 10.0f);
    w.runner.Run(1);
    w.E().Pool().End(copy);
    EXPECT_TRUE(copy.ActiveSelf()) << "until the frame's end";
    w.runner.Run(1);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_FALSE(copy.IsDestroyed());
    EXPECT_EQ(w.E().Pool().KeptCount(*w.burst), 1u);

    // This object did not come from Spawn, so there is no template to keep it for, and End
    // destroys it instead of hiding it.
    SceneObject& other = w.E().ActiveScene().CreateObject("Other");
    w.E().Pool().End(other);
    w.runner.Run(1);
    EXPECT_TRUE(other.IsDestroyed());
}
