/*
 * Plays clips from the test content folder on a two-object scene and checks poses, events and play
 * state frame by frame, then feeds malformed documents to the clip reader. Each test builds its
 * own World, whose runner steps 0.25 s a frame; longer frames go straight to the engine's Step.
 * The first frame after Play samples time 0, so frame n shows the clip at (n - 1) * 0.25 s. Clip
 * events reach the journal through the recorder, and Pings() drains it, so a check sees just the
 * events since the one before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/Animation.hpp"
#include "engine/anim/AnimationClip.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "tests/TestContext.hpp"
#include "tests/engine/core/Linker.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Linker;
using testing_support::Recorder;
using Lines = std::vector<std::string>;

namespace {

// Stops its object's animation from a clip event.
class Halter : public Component {
public:
    // Reached by the operation name "Halt", so Stop() runs while the animation is still in the
    // middle of its own step.
    void Halt() { GetComponent<Animation>()->Stop(); }
};

// At t = 0.25 this gives 0.1875 - 0.03125 = 0.15625, well under the straight line's 0.25, so a
// curve read as linear fails on that frame. At 0.5 the two agree.
float Smooth(float t) {
    return 3 * t * t - 2 * t * t * t; // the curve through (0, 0) and (1, 1) with flat tangents
}

struct World {
    static testing_support::ContextOptions Options() {
        testing_support::ContextOptions o;
        o.engine.contentDir = std::string(SNAKEDASH_TEST_DATA) + "/content";
        o.dt = 0.25f;
        return o;
    }
    Journal journal; // outlives the runner, whose scenes write to it as they unload
    testing_support::TestContext runner{Options()};
    SceneObject* root = nullptr;
    SceneObject* child = nullptr;
    Animation* anim = nullptr;

    World() {
        // Types are registered before a clip is read, because the reader looks up the component
        // types and fields that curves name in this registry.
        testing_support::RegisterTestComponents(E());
        E().Registry().Register<Halter>("Halter").Op("Halt", &Halter::Halt);
        root = &E().ActiveScene().CreateObject("Animated");
        child = &E().ActiveScene().CreateObject("Child", &root->GetTransform());
        auto* r = root->AddComponent<Recorder>();
        // The label becomes the "root." prefix of the journal's lines, which Pings() matches and
        // cuts off; change them together.
        r->label = "root";
        r->journal = &journal;
        anim = root->AddComponent<Animation>();
        anim->clips = {"Move", "Loop", "Bounce", "Hold", "Sequence", "Fields", "Halting"};
    }
    Engine& E() { return runner.GetEngine(); }
    float X() const { return root->GetTransform().LocalPosition().x; }
    // Pings from clip events, without the recorder's hooks.
    Lines Pings() {
        // Take() empties the journal, so lines that don't match are dropped for good. "root.Ping5"
        // passes the prefix test and loses its first five characters, leaving "Ping5".
        Lines out;
        for (auto& l : journal.Take())
            if (l.rfind("root.Ping", 0) == 0) out.push_back(l.substr(5));
        return out;
    }
};

} // namespace

TEST(Animation, ClipWritesItsCurvesToTheObjectAndDescendantsByPath) {
    World w;
    auto* image = w.child->AddComponent<ImageWidget>();
    // Starting away from zero shows both sides: x must be overwritten, from 7 to 0 on the first
    // frame, while y and z must survive.
    w.root->GetTransform().SetLocalPosition(Vec3(7, 8, 9));
    w.anim->Play("Move");
    // These four frames stay short of the clip's end at 1 s. At 0.25, for example, x is 0.5, the
    // angle 22.5, the child's z scale 1 + 2 * 0.15625 = 1.3125 and alpha 0.75.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
        w.runner.Step();
        SCOPED_TRACE(t);
        EXPECT_NEAR(w.X(), 2 * t, 1e-5f);
        EXPECT_FLOAT_EQ(w.root->GetTransform().LocalPosition().y, 8); // axes not in the clip stay
        EXPECT_FLOAT_EQ(w.root->GetTransform().LocalPosition().z, 9);
        EXPECT_NEAR(w.root->GetTransform().LocalEulerAngles().y, 90 * t, 1e-3f);
        EXPECT_NEAR(w.child->GetTransform().LocalPosition().y, Smooth(t), 1e-5f);
        EXPECT_NEAR(w.child->GetTransform().LocalScale().z, 1 + 2 * Smooth(t), 1e-5f);
        EXPECT_FLOAT_EQ(w.child->GetTransform().LocalScale().x, 1);
        EXPECT_NEAR(image->color.a, 1 - t, 1e-5f);
        EXPECT_TRUE(w.anim->IsPlaying("Move"));
    }
    w.runner.Step(); // reaches the end: the end's values stay and the clip stops
    EXPECT_NEAR(w.X(), 2, 1e-5f);
    EXPECT_NEAR(image->color.a, 0, 1e-5f);
    EXPECT_FALSE(w.anim->IsPlaying());
    // A frame after the end must neither rewind the pose nor move it on.
    w.runner.Step();
    EXPECT_NEAR(w.X(), 2, 1e-5f);
}

TEST(Animation, WrapModesMapPlayingTimeOntoTheClip) {
    struct Case {
        const char* clip;
        std::vector<float> x; // after each frame of 0.25 s
        bool playingAfter;
    };
    // Loop wraps, so 1.0 s shows the clip at 0. Bounce turns back at the end, so 1.25 s shows 2 -
    // 1.25 = 0.75. Hold stays at the end's value and still counts as playing, unlike Move above,
    // which stops there.
    const Case cases[] = {
        {"Loop", {0, 0.25f, 0.5f, 0.75f, 0, 0.25f}, true},
        {"Bounce", {0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f}, true},
        {"Hold", {0, 0.25f, 0.5f, 0.75f, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        World w;
        w.anim->Play(c.clip);
        for (size_t i = 0; i < c.x.size(); ++i) {
            w.runner.Step();
            EXPECT_NEAR(w.X(), c.x[i], 1e-5f) << "frame " << i + 1;
        }
        EXPECT_EQ(w.anim->IsPlaying(c.clip), c.playingAfter);
    }
}

TEST(Animation, EventsFireOncePerPassInOrderAcrossLongFrames) {
    {
        World w; // one pass of a clip, first in frames shorter than the gaps, then one long frame
        w.anim->Play("Sequence");
        w.runner.Step();
        EXPECT_EQ(w.Pings(), (Lines{"Ping"})); // an event at 0 fires on the first frame
        w.runner.Step();
        EXPECT_EQ(w.Pings(), (Lines{"Ping1"}));
        // This frame runs from 0.25 s to far past the end, so the events left must come out in
        // clip order, once each, before the clip stops.
        w.E().Step(FrameInput{}, 10.0f);
        EXPECT_EQ(w.Pings(), (Lines{"Ping2", "Ping3", "Ping9"}));
        EXPECT_FALSE(w.anim->IsPlaying());
        w.runner.Run(8);
        EXPECT_TRUE(w.Pings().empty());
    }
    {
        World w; // a loop fires once per loop, also when one frame spans several loops
        w.anim->Play("Loop");
        w.runner.Run(12); // playing time 0 to 2.75
        EXPECT_EQ(w.Pings(), (Lines{"Ping5", "Ping5", "Ping5"}));
        // The frame is three whole loops long, so it passes the event exactly three times wherever
        // in the loop that event lies.
        w.E().Step(FrameInput{}, 3.0f); // 2.75 to 5.75
        EXPECT_EQ(w.Pings(), (Lines{"Ping5", "Ping5", "Ping5"}));
    }
    {
        World w; // a ping-pong passes over its event on the way out and on the way back
        w.anim->Play("Bounce");
        w.runner.Run(9); // 0 to 2: clip time 0.25 at 0.25, 1.75
        EXPECT_EQ(w.Pings(), (Lines{"Ping7", "Ping7"}));
    }
}

TEST(Animation, PlayRestartsTheClipAndItsEvents) {
    World w;
    w.anim->Play("Sequence");
    w.runner.Run(3); // up to 0.5
    EXPECT_EQ(w.Pings(), (Lines{"Ping", "Ping1", "Ping2"}));
    // Play on the clip already playing sets the time back at once, before a frame runs, and makes
    // the event at 0 due again: "Ping" is heard a second time.
    w.anim->Play("Sequence");
    EXPECT_DOUBLE_EQ(w.anim->PlayingTime(), 0);
    w.runner.Run(2);
    EXPECT_EQ(w.Pings(), (Lines{"Ping", "Ping1"}));

    w.anim->Play("Loop");
    w.runner.Run(2); // a restart also rewinds the pose
    EXPECT_NEAR(w.X(), 0.25f, 1e-5f);
    w.anim->Play("Loop");
    // Without the rewind this frame would show 0.5, the step after 0.25.
    w.runner.Step();
    EXPECT_NEAR(w.X(), 0, 1e-5f);
    EXPECT_TRUE(w.anim->IsPlaying("Loop"));
    EXPECT_FALSE(w.anim->IsPlaying("Sequence"));
}

TEST(Animation, PlayStopAndTheDefaultClip) {
    World w;
    w.anim->clip = "Loop";
    // With no name given, Play takes the clip named in the clip field.
    w.anim->Play();
    EXPECT_TRUE(w.anim->IsPlaying("Loop"));
    w.runner.Run(2);
    w.anim->Stop();
    EXPECT_FALSE(w.anim->IsPlaying());
    w.runner.Run(2);
    EXPECT_NEAR(w.X(), 0.25f, 1e-5f); // stopping leaves the pose as it was

    // An unknown name doesn't throw: nothing plays, and the log gets one line naming the clip and
    // the object.
    w.anim->Play("Nowhere");
    EXPECT_FALSE(w.anim->IsPlaying());
    EXPECT_EQ(w.E().GetLog().Count("The animation 'Nowhere' cannot be played: 'Animated' has no such clip"),
              1u);

    // Enabled with playAutomatically, an animation plays its default clip.
    w.anim->SetEnabled(false);
    w.anim->SetEnabled(true);
    EXPECT_TRUE(w.anim->IsPlaying("Loop"));
    w.anim->playAutomatically = false;
    // Stopped first, so that the same switch off and on as above has nothing running and must
    // leave it that way.
    w.anim->Stop();
    w.anim->SetEnabled(false);
    w.anim->SetEnabled(true);
    EXPECT_FALSE(w.anim->IsPlaying());
}

TEST(Animation, InactiveOrDestroyedObjectsDoNotAdvance) {
    World w;
    // Loop has to carry on from its own time when the object comes back, so automatic play is off.
    w.anim->playAutomatically = false;
    w.anim->Play("Loop");
    w.runner.Run(2); // 0.25
    w.root->SetActive(false);
    w.runner.Run(3);
    w.root->SetActive(true);
    w.runner.Step();
    // One frame on from 0.25. Had the three inactive frames counted, the time would be 1.25 and x
    // would be 0.25.
    EXPECT_DOUBLE_EQ(w.anim->PlayingTime(), 0.5);
    EXPECT_NEAR(w.X(), 0.5f, 1e-5f);

    // Taken before the object goes: w.root and w.anim dangle once the next frame has freed it, and
    // only the weak reference can still be asked.
    Weak<SceneObject> root = w.root->WeakRef();
    w.E().Destroy(*w.root);
    w.runner.Step(); // destroyed and freed at the end of this frame, after it advanced once more
    EXPECT_EQ(root.Get(), nullptr);
    w.runner.Run(3); // the animation went with it: nothing steps it
}

TEST(Animation, EventThatStopsTheClipEndsTheRestOfTheStep) {
    World w;
    w.root->AddComponent<Halter>();
    w.anim->Play("Halting");
    w.runner.Step();
    // The stop comes from inside the step that is firing events, so the step has to notice it and
    // fire nothing further.
    w.E().Step(FrameInput{}, 1.0f);
    EXPECT_FALSE(w.anim->IsPlaying());
    EXPECT_TRUE(w.Pings().empty());
}

TEST(Animation, CurvesDriveComponentFieldsByNameAndActivity) {
    World w;
    auto* linker = w.root->AddComponent<Linker>();
    w.anim->Play("Fields");
    struct Step {
        float speed;
        int count;
        bool flag;
        bool childActive;
    };
    // Row i is the clip at i * 0.25 s: speed is 10 times that and count 4 times, so the third row,
    // at 0.5 s, has 5 and 2. The two booleans switch from one frame to the next instead of
    // blending.
    const Step steps[] = {{0, 0, false, true},
                          {2.5f, 1, false, true},
                          {5, 2, false, false},
                          {7.5f, 3, true, false},
                          {10, 4, true, false}};
    for (const Step& s : steps) {
        w.runner.Step();
        EXPECT_NEAR(linker->speed, s.speed, 1e-4f);
        EXPECT_EQ(linker->count, s.count);
        EXPECT_EQ(linker->flag, s.flag);
        EXPECT_EQ(w.child->ActiveSelf(), s.childActive);
    }
    EXPECT_FLOAT_EQ(linker->offset.x, 0); // other fields are left alone
    // The result tells whether the field took the number; a text field and an unknown name both
    // give false instead of throwing.
    EXPECT_TRUE(SetNumberField(*linker, "speed", 1.5f));
    EXPECT_FLOAT_EQ(linker->speed, 1.5f);
    EXPECT_FALSE(SetNumberField(*linker, "text", 1));
    EXPECT_FALSE(SetNumberField(*linker, "nothing", 1));
}

TEST(Animation, MalformedClipNamesTheFileAndThePointer) {
    World w;
    struct Case {
        const char* doc;
        const char* pointer;
        const char* says;
    };
    // The pointer leads to the offending value, or to where a missing member belongs.
    // "/curves/0/curve/1/0" is the second key's time, 0 after a first key at 1. The last argument
    // is 2^64 - 1, which plain narrowing to 32 bits would turn into -1, so the range must be
    // checked before converting.
    const Case cases[] = {
        {R"({"curves": []})", "/length", "length"},
        {R"({"length": 0})", "/length", "above 0"},
        {R"({"length": 1, "wrap": "bounce"})", "/wrap", "pingpong"},
        {R"({"length": 1, "speed": 2})", "/speed", "unknown member"},
        {R"({"length": 1, "curves": [{"property": "colour", "curve": []}]})", "/curves/0/property",
         "unknown property"},
        {R"({"length": 1, "curves": [{"property": "Nobody.speed", "curve": []}]})", "/curves/0/property",
         "unknown component type"},
        {R"({"length": 1, "curves": [{"property": "Linker.text", "curve": []}]})", "/curves/0/property",
         "not a number"},
        {R"({"length": 1, "curves": [{"property": "Linker.missing", "curve": []}]})", "/curves/0/property",
         "no field"},
        {R"({"length": 1, "curves": [{"property": "active"}]})", "/curves/0/curve", "needs"},
        {R"({"length": 1, "curves": [{"property": "active", "curve": [[1, 0], [0, 1]]}]})",
         "/curves/0/curve/1/0", "rise"},
        {R"({"length": 1, "events": [{"time": 2, "operation": "Ping"}]})", "/events/0/time", "length"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0/operation", "needs"},
        {R"({"length": 1, "events": [{"time": 0.5, "operation": "Ping", "argument": 18446744073709551615}]})",
         "/events/0/argument", "out of 32-bit range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        try {
            // Parsing happens outside the reader, so a slip in a document's JSON syntax throws
            // another type and isn't mistaken for the expected ContentError.
            AnimationClip::Read(nlohmann::json::parse(c.doc), "clips/Bad.json", "Bad", &w.E().Registry());
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "clips/Bad.json");
            EXPECT_EQ(e.Place(), c.pointer);
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
    }

    // A bad file stops the creation of the animation that lists it.
    SceneObject& o = w.E().ActiveScene().CreateObject("Holder");
    // Kept inactive until its clips are listed, so that the file is read, and the error thrown, by
    // SetActive(true) inside the try.
    o.SetActive(false);
    o.AddComponent<Animation>()->clips = {"Broken"};
    try {
        o.SetActive(true);
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_NE(e.File().find("clips/Broken.json"), std::string::npos) << e.File();
        EXPECT_EQ(e.Place(), "/events/0/argument");
    }
}
