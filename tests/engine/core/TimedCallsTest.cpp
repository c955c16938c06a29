/*
 * Steps an engine 0.1 s at a time and compares the journal a recorder component writes with the
 * lines expected, to pin down when delayed calls and coroutines run within a frame. Hooks, called
 * operations and routines write to the same journal, so the order of its lines is the order of
 * execution. Taking the journal empties it, so a test takes it just before the frames it means to
 * compare.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "tests/engine/core/Recorder.hpp"
#include "tests/engine/core/RecorderWorld.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;
using testing_support::Ticks;
using Lines = std::vector<std::string>;

namespace {

// Its recorders journal only what follows their adding, not the hooks it ran: these tests read the
// frames after.
struct World : testing_support::RecorderWorld {
    World() : RecorderWorld({.dt = 0.1f}) {}
    Recorder& Add(const std::string& label) {
        auto* r = E().ActiveScene().CreateObject(label).AddComponent<Recorder>();
        r->label = label;
        r->journal = &journal;
        return *r;
    }
    // Frames stepped until the journal shows line, or -1.
    int FramesUntil(const std::string& line, int limit = 100) {
        // Counting starts at 1, so the result includes the step that wrote the line; taking the
        // journal also drops the other lines of that frame.
        for (int f = 1; f <= limit; ++f) {
            runner.Step();
            for (auto& l : journal.Take())
                if (l == line) return f;
        }
        return -1;
    }
};

Routine Steps(Recorder& r) {
    r.Add("begin");
    co_await NextFrame{};
    r.Add("next");
    // Counted from the frame that wrote "next": 0.1 and 0.2 s fall short of 0.25, so the third
    // step after it resumes the routine.
    co_await WaitSeconds{0.25f};
    r.Add("waited");
    co_await EndOfFrame{};
    r.Add("end-of-frame");
}

} // namespace

TEST(DelayedCalls, RunOnceWhenDueAndCanBeCancelled) {
    World w;
    Recorder& a = w.Add("a");
    a.Invoke("Ping", 0.3f);
    EXPECT_TRUE(a.IsInvoking("Ping"));
    EXPECT_FALSE(a.IsInvoking("PingWith"));
    EXPECT_EQ(w.FramesUntil("a.Ping"), 3);
    EXPECT_FALSE(a.IsInvoking("Ping"));
    EXPECT_EQ(w.FramesUntil("a.Ping", 20), -1);

    a.Invoke("Ping", 0.2f);
    a.Invoke("Ping", 0.4f);
    // One cancel by name drops both pending calls; the ten frames below cover 1 s, well past the
    // later one's 0.4 s.
    a.CancelInvoke("Ping");
    EXPECT_FALSE(a.IsInvoking("Ping"));
    EXPECT_EQ(w.FramesUntil("a.Ping", 10), -1);
}

TEST(DelayedCalls, DueCallRunsAfterUpdateAndBeforeLateUpdate) {
    World w;
    Recorder& a = w.Add("a");
    // The first step also runs Start, so it is got out of the way before the order is compared.
    w.runner.Step();
    w.journal.Take();
    a.Invoke("Ping", 0.1f);
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.Ping", "a.LateUpdate"}));
}

TEST(DelayedCalls, DroppedWithTheirComponentAndRefusedForUnknownNames) {
    World w;
    Recorder& a = w.Add("a");
    a.Invoke("Ping", 0.5f);
    // The reference must not be used once the frame that frees the component has run, so the last
    // check goes through a weak handle.
    engine::Weak<Recorder> weak = a.WeakRef<Recorder>();
    w.E().Destroy(a);
    EXPECT_EQ(w.FramesUntil("a.Ping", 20), -1);
    EXPECT_EQ(weak.Get(), nullptr); // freed at the frame's end, and its calls with it

    Recorder& b = w.Add("b");
    b.Invoke("NoSuchOperation", 0.1f);
    EXPECT_FALSE(b.IsInvoking("NoSuchOperation"));
    EXPECT_EQ(w.E().GetLog().Lines().back().level, LogLevel::Error);
}

TEST(Routines, EachWaitResumesAtItsPointOfTheFrame) {
    World w;
    Recorder& a = w.Add("a");
    w.runner.Step();
    w.journal.Take();
    a.onUpdate = [&](Recorder& r) {
        // Cleared so that later frames do not start a second routine.
        r.onUpdate = nullptr;
        r.StartRoutine(Steps(r));
    };
    w.runner.Step(); // frame 2: started during Update, runs to the first wait at once
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.begin", "a.LateUpdate"}));
    w.runner.Step(); // frame 3: the next frame, after Update
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.next", "a.LateUpdate"}));
    w.runner.Step(); // 0.1 s of 0.25
    w.runner.Step(); // 0.2 s
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    w.runner.Step(); // 0.3 s: due; end of frame comes after LateUpdate of the same frame
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.waited", "a.LateUpdate", "a.end-of-frame"}));
}

TEST(Routines, StopAllEndsThemAndDestroyEndsThemToo) {
    World w;
    Recorder& a = w.Add("a");
    a.StartRoutine(Ticks(a));
    w.runner.Step();
    // The first tick comes from StartRoutine itself, before the step, and so precedes Start; the
    // second comes after Update.
    EXPECT_EQ(w.journal.Take(), (Lines{"a.tick", "a.Start", "a.Update", "a.tick", "a.LateUpdate"}));
    a.StopAllRoutines();
    w.runner.Step();
    EXPECT_EQ(w.journal.Take(), (Lines{"a.Update", "a.LateUpdate"}));

    a.StartRoutine(Ticks(a));
    w.E().Destroy(a);
    w.runner.Step();
    w.journal.Take();
    w.runner.Step();
    EXPECT_TRUE(w.journal.Take().empty());
}

TEST(Routines, RoutineMayStopItselfWhileRunning) {
    World w;
    Recorder& a = w.Add("a");
    auto selfStop = [](Recorder& r) -> Routine {
        r.Add("one");
        co_await NextFrame{};
        // Stopping does not cut the running body short: it goes on to its next wait, so "two" is
        // written and "three" is not.
        r.StopAllRoutines();
        r.Add("two");
        co_await NextFrame{};
        r.Add("three");
    };
    a.StartRoutine(selfStop(a));
    w.runner.Run(3);
    auto lines = w.journal.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "a.two"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "a.three"), lines.end());
}

TEST(Routines, DeactivatingTheObjectEndsItsRoutines) {
    World w;
    Recorder& a = w.Add("a");
    a.StartRoutine(Ticks(a));
    a.Object().SetActive(false);
    // Discards the tick written when the routine started, so a tick found later would mean it
    // outlived the deactivation.
    w.journal.Take();
    a.Object().SetActive(true);
    w.runner.Run(2);
    for (auto& l : w.journal.Take()) EXPECT_NE(l, "a.tick");
}
