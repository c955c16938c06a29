/*
 * Runs small scenes of journalling components frame by frame and compares the hook calls they
 * record with the order expected. OnCreate and OnEnable run while a component is being added to an
 * active object; a frame then runs the pending Starts, the Updates, the LateUpdates and last the
 * destroys that are due. Holder keeps references, for the tests of what these read after a destroy
 * or a copy. Taking the journal empties it, so a check covers the lines since the last take, and
 * lines from the set-up must be taken first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/StateDump.hpp"
#include "tests/engine/core/Recorder.hpp"
#include "tests/engine/core/RecorderWorld.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;
using testing_support::Ticks;
using World = testing_support::RecorderWorld;
using Lines = std::vector<std::string>;

namespace {

// References of every kind a component keeps, as fields the visitor knows.
struct Holder : Component {
    Ref<SceneObject> object;
    Ref<Transform> transform;
    Ref<Recorder> recorder;
    std::vector<Ref<SceneObject>> objects;
    // The names given here are the keys under which the dump test finds the fields. The copy test
    // relies on these visits too: they are how a Holder shows which references it keeps.
    void Fields(FieldVisitor& v) override {
        v.Visit("object", object);
        v.Visit("transform", transform);
        v.Visit("recorder", recorder);
        v.Visit("objects", objects);
    }
    // Added to on: the object, the inner recorder and its transform, and a list of the first and the last.
    static Holder& On(SceneObject& on, SceneObject& object, Recorder& inner, SceneObject& last) {
        auto* h = on.AddComponent<Holder>();
        h->object = &object;
        h->transform = &inner.GetTransform();
        h->recorder = &inner;
        h->objects = {&inner.Object(), &last};
        return *h;
    }
};

} // namespace

TEST(Lifecycle, HooksRunInFrameOrderAndStartOnlyOnce) {
    World w;
    Recorder& a = w.Add("a");
    Recorder& b = w.Add("b");
    (void)a;
    (void)b;
    EXPECT_EQ(w.journal.Take(),
              (Lines{"a.OnCreate", "a.OnEnable", "a.Added", "b.OnCreate", "b.OnEnable", "b.Added"}));
    w.runner.Step();
    // The frame goes phase by phase and not component by component: both have started before
    // either updates, and both have updated before the first LateUpdate.
    EXPECT_EQ(w.journal.Take(),
              (Lines{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST(Lifecycle, ObjectAuthoredInactiveIsCreatedOnFirstActivation) {
    World w;
    SceneObject& parent = w.E().ActiveScene().CreateObject("p");
    parent.SetActive(false);
    // The object is active in itself, but its parent is not, so adding the component runs neither
    // OnCreate nor OnEnable.
    Recorder& c = w.Add("c", true, &parent);
    EXPECT_EQ(w.journal.Take(), (Lines{"c.Added"}));
    w.runner.Step();
    EXPECT_TRUE(w.journal.Take().empty());
    parent.SetActive(true);
    EXPECT_EQ(w.journal.Take(), (Lines{"c.OnCreate", "c.OnEnable"}));
    // Switched off and on before a frame has run: OnCreate is not repeated, and the Start still
    // owed comes once, in the next frame.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(w.journal.Take(), (Lines{"c.OnDisable", "c.OnEnable"}));
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"c.Start", "c.Update", "c.LateUpdate"}));
    EXPECT_TRUE(c.HasStarted());
}

TEST(Lifecycle, ObjectCreatedMidFrameStartsAndUpdatesNextFrame) {
    World w;
    Recorder& a = w.Add("a");
    bool spawned = false;
    a.onUpdate = [&](Recorder&) {
        // Without this guard every Update would add another "n", and the second frame would not
        // match.
        if (!spawned) {
            spawned = true;
            w.Add("n");
        }
    };
    w.journal.Take();
    w.runner.Step();
    // The hooks of creation run inside the call, in the middle of a's Update. The new component
    // gets no LateUpdate in this frame, since it has not started yet.
    EXPECT_EQ(w.journal.Take(),
              (Lines{"a.Start", "a.Update", "n.OnCreate", "n.OnEnable", "n.Added", "a.LateUpdate"}));
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"n.Start", "a.Update", "n.Update", "a.LateUpdate", "n.LateUpdate"}));
}

TEST(Lifecycle, ObjectCreatedByAStartStartsBeforeTheFramesFirstUpdate) {
    World w;
    Recorder& a = w.Add("a");
    Recorder* made = nullptr;
    a.onStart = [&](Recorder&) {
        made = &w.Add("n");
        // Set after the component was added, which is early enough, as its Start waits for the
        // start phase to reach it.
        made->onStart = [&](Recorder&) { w.Add("m"); }; // and what that one's Start creates
    };
    w.journal.Take();
    w.runner.Step();
    // The start phase goes on until the components added during it have started as well, so n and
    // m take part in this frame's updates. One made in an Update has to wait for the next frame.
    EXPECT_EQ(w.journal.Take(),
              (Lines{"a.Start", "n.OnCreate", "n.OnEnable", "n.Added", "n.Start", "m.OnCreate", "m.OnEnable",
                     "m.Added", "m.Start", "a.Update", "n.Update", "m.Update", "a.LateUpdate", "n.LateUpdate",
                     "m.LateUpdate"}));
}

TEST(Lifecycle, DestroyTakesEffectAtFrameEndAndFreesItThen) {
    World w;
    Recorder& a = w.Add("a");
    Recorder& b = w.Add("b");
    w.runner.Step();
    w.journal.Take();
    Weak<Recorder> weakB = b.WeakRef<Recorder>();
    // Compared later as a difference, so the test does not depend on what else the scene holds.
    const size_t owned = w.E().ActiveScene().ObjectCount();
    a.onUpdate = [&](Recorder&) { w.E().Destroy(b.Object()); };
    w.runner.Step();
    // b still runs this frame; it goes at the end of it, and its memory with it.
    EXPECT_EQ(w.journal.Take(),
              (Lines{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(weakB.Get(), nullptr);
    EXPECT_EQ(w.E().ActiveScene().ObjectCount(), owned - 1);
    // The hook refers to b, which is freed by now; left in place, it would use a dead object in
    // the next frame.
    a.onUpdate = nullptr;
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.LateUpdate"}));
    EXPECT_EQ(w.E().FindObjectsOfType<Recorder>().size(), 1u);
}

TEST(Lifecycle, ReferencesToAFreedTreeReadAsGoneAndItsRoutinesEnd) {
    World w;
    Recorder& doomed = w.Add("doomed");
    Recorder& child = w.Add("child", true, &doomed.Object());
    Recorder& survivor = w.Add("survivor");
    // Added after the survivor's Recorder, so it is the component at index 1 in the dump below.
    Holder* holder = &Holder::On(survivor.Object(), doomed.Object(), child, survivor.Object());
    Weak<Recorder> weak = doomed.WeakRef<Recorder>();
    w.runner.Step();
    doomed.StartRoutine(Ticks(doomed));
    const size_t owned = w.E().ActiveScene().ObjectCount();
    w.E().Destroy(doomed.Object());
    w.runner.Step();
    w.journal.Take();

    EXPECT_EQ(w.E().ActiveScene().ObjectCount(), owned - 2); // the object and its child, at the frame's end
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(holder->object.Get(), nullptr);
    EXPECT_TRUE(holder->object.Gone());
    EXPECT_EQ(holder->transform.Get(), nullptr);
    EXPECT_EQ(holder->recorder.Get(), nullptr);
    EXPECT_EQ(holder->objects[0].Get(), nullptr);
    EXPECT_EQ(holder->objects[1].Get(), &survivor.Object());
    // A freed object is dumped as null and a living one by its name. The list keeps the place of
    // its freed entry, so the survivor stays at index 1.
    const nlohmann::json fields = DumpObject(survivor.Object())["components"][1]["fields"];
    EXPECT_EQ(fields["object"], nullptr);
    EXPECT_EQ(fields["recorder"], nullptr);
    EXPECT_EQ(fields["objects"], nlohmann::json::array({nullptr, "survivor"}));

    w.runner.Run(3); // the routine went with its owner
    // Three frames of two lines each, all from the survivor: neither the freed pair nor the
    // routine adds one.
    EXPECT_EQ(w.journal.Take(), (Lines{"survivor.Update", "survivor.LateUpdate", "survivor.Update",
                                       "survivor.LateUpdate", "survivor.Update", "survivor.LateUpdate"}));
}

TEST(Lifecycle, CopiedRefsPointIntoTheCopy) {
    World w;
    Recorder& source = w.Add("source");
    Recorder& inner = w.Add("inner", true, &source.Object());
    Recorder& outside = w.Add("outside");
    // Mixes references into the tree to be copied (inner, its transform and its recorder) with
    // references out of it (outside), as the copy must treat the two differently.
    Holder::On(source.Object(), outside.Object(), inner, outside.Object());
    SceneObject& copy = w.E().Instantiate(source.Object(), Vec3(0), IdentityQuat());
    auto* copied = copy.GetComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    // The source has a single child, so the copy's first child is the counterpart of inner.
    // References into the tree must now lead here, while those to outside stay as they were.
    SceneObject& copiedInner = copy.GetTransform().Child(0)->Object();
    EXPECT_EQ(copied->object.Get(), &outside.Object());
    EXPECT_EQ(copied->transform.Get(), &copiedInner.GetTransform());
    EXPECT_EQ(copied->recorder.Get(), copiedInner.GetComponent<Recorder>());
    EXPECT_EQ(copied->objects[0].Get(), &copiedInner);
    EXPECT_EQ(copied->objects[1].Get(), &outside.Object());
}

TEST(Lifecycle, DelayedDestroyAndDestroyingAComponentOnly) {
    World w;
    Recorder& a = w.Add("a");
    // Taken while the component lives: the object outlasts it, and after the third frame a may no
    // longer be used to reach it.
    SceneObject& o = a.Object();
    Weak<Recorder> weak = a.WeakRef<Recorder>();
    w.runner.Step();
    w.E().Destroy(a, 0.05f); // three frames at 1/60 s
    w.journal.Take();
    w.runner.Step();
    w.runner.Step();
    // Two frames make about 0.033 s of the 0.05 s, so the component is still alive and may be
    // asked directly. After the next step just the weak reference can tell.
    EXPECT_FALSE(a.IsDestroyed());
    w.runner.Step();
    EXPECT_EQ(weak.Get(), nullptr); // the component is freed, its object stays
    EXPECT_FALSE(o.IsDestroyed());
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(o.Components().empty());
}

TEST(Lifecycle, DisabledComponentWaitsForStartAndSkipsUpdate) {
    World w;
    Recorder& a = w.Add("a");
    // OnCreate and OnEnable have already run inside Add, so enabling it again later gives OnEnable
    // alone, and the Start follows in the first frame it is enabled for.
    a.SetEnabled(false);
    w.journal.Take();
    w.runner.Step();
    EXPECT_TRUE(w.journal.Take().empty());
    a.SetEnabled(true);
    EXPECT_EQ(w.journal.Take(), (Lines{"a.OnEnable"}));
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, LookupsSkipInactiveUnlessAsked) {
    World w;
    SceneObject& root = w.E().ActiveScene().CreateObject("root");
    // Inactive in itself, while grand below it is active but has an inactive ancestor. The lookups
    // must pass over both, for these different reasons.
    Recorder& child = w.Add("child", false, &root);
    Recorder& grand = w.Add("grand", true, &child.Object());
    root.SetTag("Player");
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &child);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(w.E().FindObjectsOfType<Recorder>().size(), 0u);
    child.Object().SetActive(true);
    // Activating the child is enough to bring back both, as grand was held back just by its
    // parent.
    EXPECT_EQ(w.E().FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{&child, &grand}));
    EXPECT_EQ(w.E().FindWithTag("Player"), &root);
    EXPECT_EQ(w.E().FindWithTag("Nobody"), nullptr);
}

TEST(Lifecycle, WeakReferenceExpiresAtTheEndOfTheFrameOfTheDestroyOrWithTheScene) {
    World w;
    Recorder& a = w.Add("a");
    Recorder& kept = w.Add("kept");
    Weak<Recorder> weak = a.WeakRef<Recorder>();
    Weak<Recorder> weakKept = kept.WeakRef<Recorder>();
    w.E().Destroy(a.Object());
    EXPECT_EQ(weak.Get(), &a); // destroyed at the frame's end, not before
    w.runner.Step();
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(weakKept.Get(), &kept);
    // The old scene goes within this call, so the reference is empty without another frame being
    // run.
    w.E().SwitchActiveScene(std::make_unique<Scene>(w.E(), "next", -1, false));
    EXPECT_EQ(weakKept.Get(), nullptr);
}

TEST(Lifecycle, UnloadingASceneRunsDestroyHooksAndSaysSo) {
    World w;
    Recorder& a = w.Add("a");
    bool unloadingSeen = false;
    struct Probe : Component {
        // Points to a variable of the test, because the probe is freed along with its scene before
        // the result is checked.
        bool* seen = nullptr;
        void OnDestroy() override { *seen = GetScene().IsUnloading(); }
    };
    auto* probe = a.Object().AddComponent<Probe>();
    probe->seen = &unloadingSeen;
    w.journal.Take();
    w.E().SwitchActiveScene(std::make_unique<Scene>(w.E(), "next", -1, false));
    // An unload keeps the order of an ordinary destroy, OnDisable before OnDestroy, but does not
    // wait for the end of a frame.
    EXPECT_EQ(w.journal.Take(), (Lines{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_TRUE(unloadingSeen);
}

TEST(Lifecycle, EveryComponentStillInTheSceneHearsOfTheUnload) {
    World w;
    struct Counter : Component {
        // Both counters add to the same number, so a call to the freed one would show as 2.
        int* unloads = nullptr;
        void OnSceneUnload() override { ++*unloads; }
    };
    int unloads = 0;
    SceneObject& o = w.E().ActiveScene().CreateObject("o");
    auto* early = o.AddComponent<Counter>();
    early->unloads = &unloads;
    o.AddComponent<Counter>()->unloads = &unloads;
    w.E().Destroy(*early);
    w.runner.Step(); // early is freed: it hears of nothing more
    w.E().SwitchActiveScene(std::make_unique<Scene>(w.E(), "next", -1, false));
    EXPECT_EQ(unloads, 1);
}

TEST(Lifecycle, ComponentsWaitingWhileInactiveStartInCreationOrderOnceActive) {
    World w;
    // The order of these lines is what the test is about: y is made before n and late after it,
    // which decides which of the two can still start in the phase where n wakes them.
    Recorder& x = w.Add("x", false);
    Recorder& y = w.Add("y", false);
    Recorder& n = w.Add("n", false);
    Recorder& z = w.Add("z", false);
    w.Add("s");
    Recorder& late = w.Add("late", false);
    n.onStart = [&](Recorder&) {
        late.Object().SetActive(true);
        y.Object().SetActive(true);
    };
    for (int i = 0; i < 3; ++i) w.runner.Step(); // all but s have waited a few frames

    // Woken between frames in the reverse order: they start in the order they were made.
    z.Object().SetActive(true);
    x.Object().SetActive(true);
    w.journal.Take();
    w.runner.Step();
    // The one woken last, x, still comes first. There is no Start for s, which had its own in the
    // frames before, and it updates after the newly woken pair because it was made after them.
    EXPECT_EQ(w.journal.Take(), (Lines{"x.Start", "z.Start", "x.Update", "z.Update", "s.Update",
                                       "x.LateUpdate", "z.LateUpdate", "s.LateUpdate"}));

    // A Start that wakes one made after it starts that one in the same phase, before any Update; one made
    // before it (y) was passed over and starts in the next frame, still before its first Update.
    n.Object().SetActive(true);
    w.journal.Take();
    w.runner.Step();
    auto starts = [](Lines lines) {
        // Works on a copy of the lines, so the whole frame remains for the check on y's Update
        // below.
        std::erase_if(lines, [](const std::string& l) { return l.find(".Start") == std::string::npos; });
        return lines;
    };
    Lines frame = w.journal.Take();
    EXPECT_EQ(starts(frame), (Lines{"n.Start", "late.Start"}));
    // Being active is not enough: y was woken before the updates began, but gets none until it has
    // started.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "y.Update"), 0);
    w.runner.Step();
    frame = w.journal.Take();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.front(), "y.Start");
    EXPECT_EQ(starts(frame), (Lines{"y.Start"}));
}

// A debug key outlives whatever bound it: it goes only with its scene.
TEST(Lifecycle, AKeyBoundToASceneActsBeforeTheUpdatesUntilTheSceneGoes) {
    World w;
    Recorder& a = w.Add("a");
    Scene& scene = w.E().ActiveScene();
    scene.BindKey(Key::R, [&](Engine&) { a.Add("R (first)"); });
    scene.BindKey(Key::R, [&](Engine&) { a.Add("R"); }); // bound again: replaces the first
    w.runner.Step();
    w.journal.Take();
    // The key is down in this frame's input alone; the plain step after it shows that the action
    // does not repeat.
    w.runner.Step(FrameInput{.keysDown = {Key::R}});
    EXPECT_EQ(w.journal.Take(), (Lines{"a.R", "a.Update", "a.LateUpdate"}));
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.LateUpdate"})) << "only in the frame the key goes down";

    int pressed = 0;
    // Counts in a variable of the test and not through the recorder, which is about to be freed.
    // The action bound to R still refers to that recorder, so R must not be pressed again.
    scene.BindKey(Key::M, [&](Engine&) { ++pressed; });
    w.E().Destroy(a.Object());
    w.runner.Step();
    w.runner.Step(FrameInput{.keysDown = {Key::M}});
    EXPECT_EQ(pressed, 1) << "the object that bound keys went; the scene's keys stay";
    w.E().SwitchActiveScene(std::make_unique<Scene>(w.E(), "next", -1, true));
    w.runner.Step(FrameInput{.keysDown = {Key::M}});
    EXPECT_EQ(pressed, 1) << "gone with the scene";
}

TEST(Lifecycle, AComponentAddedByItsRegisteredNameIsMadeAsASceneNamingItWouldMakeIt) {
    World w;
    SceneObject& o = w.E().ActiveScene().CreateObject("o");
    Component* made = o.AddComponent("Recorder");
    ASSERT_NE(made, nullptr);
    // Finding the same component by its type shows what was made from the name, and makes the cast
    // below valid.
    EXPECT_EQ(o.GetComponent<Recorder>(), made);
    EXPECT_TRUE(static_cast<Recorder*>(made)->IsActiveAndEnabled());
    // An unknown name gives null and leaves the object as it was, still with one component.
    EXPECT_EQ(o.AddComponent("NoSuchType"), nullptr);
    EXPECT_EQ(o.Components().size(), 1u);
}
