/*
 * Tests the collision side of the physics system through a running engine: which overlapping boxes
 * report contacts, in what order, and what raycasts, closest-point and touching queries answer.
 * Each scene is built from boxes whose components write trigger callbacks into one shared list of
 * strings, "hearer<-other". A test changes transforms, flags or parents, calls Step() so physics
 * takes the change in, then compares the list or asks a query. The list keeps growing until a test
 * clears it, so contacts expected at one stage must be cleared before the next stage is checked.
 */
#include <gtest/gtest.h>
#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "tests/TestContext.hpp"

using namespace engine;

namespace {

class ContactLog : public Component {
public:
    // Points to a list owned elsewhere, which has to outlive the callbacks that write to it. While
    // it is null, contacts are dropped.
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override {
        if (log) log->push_back(Object().Name() + "<-" + other.Object().Name());
    }
};

// One engine with the list its boxes report to. Every ContactLog made by Box() holds the address
// of contacts, so a World must stay where it was built while its objects can still get callbacks.
struct World {
    testing_support::TestContext runner;
    std::vector<std::string> contacts;
    Engine& E() { return runner.GetEngine(); }

    // Makes an object with a box collider of default size, one unit wide at scale 1, centred on
    // the given point: two such boxes on one axis overlap when their centres are less than 1
    // apart. The body is optional because a pair needs a trigger and a body to report. The log is
    // attached whatever the flags, so an unwanted report shows up too.
    SceneObject& Box(const std::string& name, Vec3 at, bool trigger, bool body) {
        SceneObject& o = E().ActiveScene().CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<BoxCollider>()->SetTrigger(trigger);
        if (body) o.AddComponent<PhysicsBody>();
        o.AddComponent<ContactLog>()->log = &contacts;
        return o;
    }
};

} // namespace

TEST(PhysicsContacts, ReportOncePerStartOfOverlapToBothSides) {
    World w;
    SceneObject& mover = w.Box("mover", Vec3(-5, 0, 0), false, true);
    w.Box("gate", Vec3(0, 0, 0), true, false);
    // This step settles the pair as apart, so the contact after the move is a real start of
    // overlap.
    w.runner.Step();
    EXPECT_TRUE(w.contacts.empty());

    // The mover now spans -1 to 0 on x and the gate -0.5 to 0.5, an overlap of half a unit.
    mover.GetTransform().SetPosition(Vec3(-0.5f, 0, 0));
    w.runner.Step();
    EXPECT_EQ(w.contacts, (std::vector<std::string>{"mover<-gate", "gate<-mover"}));
    w.contacts.clear();
    w.runner.Step(); // still overlapping: nothing new
    EXPECT_TRUE(w.contacts.empty());

    mover.GetTransform().SetPosition(Vec3(-5, 0, 0)); // part
    // The step while apart is what ends the old overlap. Without it the mover would go from one
    // overlapping place to another, and no new contact would be due.
    w.runner.Step();
    mover.GetTransform().SetPosition(Vec3(0.2f, 0, 0)); // and meet again
    w.runner.Step();
    // The list was cleared after the first meeting and parting adds nothing to it, so these two
    // entries are the second meeting's, one for each side.
    EXPECT_EQ(w.contacts.size(), 2u);
}

TEST(PhysicsContacts, NeedATriggerAndABody) {
    World w;
    w.Box("a", Vec3(0, 0, 0), false, true);
    w.Box("b", Vec3(0.5f, 0, 0), false, true); // no trigger
    w.Box("c", Vec3(0, 0.5f, 0), true, false);
    w.Box("d", Vec3(0, 0, 0.5f), true, false); // c and d: triggers, no body between them
    w.runner.Step();
    // Only the set of contacts matters here. All four boxes overlap one another, which gives six
    // pairs: a-b has no trigger and c-d no body, so four pairs report to both sides and make eight
    // entries.
    std::sort(w.contacts.begin(), w.contacts.end());
    EXPECT_EQ(w.contacts,
              (std::vector<std::string>{"a<-c", "a<-d", "b<-c", "b<-d", "c<-a", "c<-b", "d<-a", "d<-b"}));
}

TEST(PhysicsContacts, DisabledInactiveOrDestroyedCountsAsSeparated) {
    World w;
    SceneObject& mover = w.Box("mover", Vec3(0, 0, 0), false, true);
    SceneObject& gate = w.Box("gate", Vec3(0, 0, 0), true, false);
    w.runner.Step();
    ASSERT_EQ(w.contacts.size(), 2u);
    w.contacts.clear();

    gate.GetComponent<BoxCollider>()->SetEnabled(false);
    w.runner.Step();
    EXPECT_TRUE(w.contacts.empty());
    // Nothing has moved, yet enabling the collider again counts as a new start of overlap and both
    // sides are told once more.
    gate.GetComponent<BoxCollider>()->SetEnabled(true);
    w.runner.Step();
    EXPECT_EQ(w.contacts.size(), 2u);
    w.contacts.clear();

    mover.SetActive(false);
    // The same rule for a whole object: a step spent inactive separates the pair, so reactivating
    // it in place reports afresh.
    w.runner.Step();
    mover.SetActive(true);
    w.runner.Step();
    EXPECT_EQ(w.contacts.size(), 2u);
    w.contacts.clear();

    w.E().Destroy(gate);
    w.runner.Step();
    // A second step after the removal shows that no late contact comes from the destroyed gate.
    // The mover's collider is the one left in the count.
    w.runner.Step();
    EXPECT_TRUE(w.contacts.empty());
    EXPECT_EQ(engine::Physics(w.E()).ColliderCount(), 1);
}

// Contacts of a step come in an order of the colliders' own, not in the order their objects were moved
// in: for a few of many, and for most of them, after removals have put late colliders in early places.
TEST(PhysicsContacts, ComeInOneOrderWhateverOrderTheObjectsMovedIn) {
    // The few and the many are both tried, since the order must not depend on how large a share of
    // the colliders moved.
    for (const int moving : {3, 40}) {
        SCOPED_TRACE(std::to_string(moving) + " moving");
        std::vector<std::string> seen[2];
        // Builds the same scene twice, in a fresh World each time. The two runs differ only in the
        // order of the SetPosition calls, and the flag doubles as the index into seen.
        for (const bool backwards : {false, true}) {
            World w;
            std::vector<SceneObject*> fillers, movers;
            // Columns stand 3 apart and boxes are 1 wide, so a mover can meet only the gate of its
            // own column. Fillers at y 20 and movers at y 10 start clear of the gates at y 0.
            for (int i = 0; i < 40; ++i)
                fillers.push_back(&w.Box("filler" + std::to_string(i), Vec3(3 * i, 20, 0), false, false));
            for (int i = 0; i < 40; ++i) w.Box("gate" + std::to_string(i), Vec3(3 * i, 0, 0), true, false);
            for (int i = 0; i < moving; ++i)
                movers.push_back(&w.Box("mover" + std::to_string(i), Vec3(3 * i, 10, 0), false, true));
            // Removes every second filler, 20 of 40, while later colliders exist. Those entries of
            // fillers must not be used after the next step.
            for (int i = 0; i < 40; i += 2) w.E().Destroy(*fillers[i]);
            w.runner.Step();
            ASSERT_TRUE(w.contacts.empty());
            for (int k = 0; k < moving; ++k) {
                // With 3 moving, the backward run visits 2, 1, 0 and the forward run 0, 1, 2.
                const int i = backwards ? moving - 1 - k : k;
                movers[i]->GetTransform().SetPosition(Vec3(3 * i, 0, 0));
            }
            w.runner.Step();
            seen[backwards] = w.contacts;
        }
        // One gate per mover and two reports per pair: 6 entries for 3 movers, 80 for 40. This
        // also keeps the comparison below from passing on two empty lists.
        EXPECT_EQ(seen[0].size(), 2u * moving);
        EXPECT_EQ(seen[0], seen[1]);
    }
}

namespace {

// Destroys `target` on its first contact, after `delay`.
class DestroyOnContact : public Component {
public:
    SceneObject* target = nullptr;
    float delay = 0;
    void OnTriggerEnter(Collider&) override {
        // Several of these may share one target, so a target already destroyed is left alone.
        // Clearing the pointer afterwards makes the component act once and keeps it from touching
        // an object that may since have been freed.
        if (target && !target->IsDestroyed()) GetEngine().Destroy(*target, delay);
        target = nullptr;
    }
};

} // namespace

// Two gates of one group met in the same step: the first to hear of it removes the group, so the
// second must not be taken too; a removal that waits for its delay leaves the other gate in play.
TEST(PhysicsContacts, AnObjectDestroyedInTheStepTakesNoFurtherContactsInIt) {
    for (const float delay : {0.0f, 1.0f}) {
        SCOPED_TRACE(delay > 0 ? "removed after a delay" : "removed at the frame's end");
        World w;
        SceneObject& mover = w.Box("mover", Vec3(-5, 0, 0), false, true);
        SceneObject& group = w.E().ActiveScene().CreateObject("group");
        for (const char* name : {"left", "right"}) {
            // The gates span -1.1 to -0.1 and 0.1 to 1.1 on x, so they miss each other, while a
            // mover at 0 overlaps both by 0.4.
            SceneObject& gate =
                w.Box(name, Vec3(std::string(name) == "left" ? -0.6f : 0.6f, 0, 0), true, false);
            gate.GetTransform().SetParent(&group.GetTransform());
            auto* d = gate.AddComponent<DestroyOnContact>();
            d->target = &group;
            d->delay = delay;
        }
        w.runner.Step();
        // Taken while the group is alive, because the plain reference can no longer be used once
        // the object is freed.
        Weak<SceneObject> weakGroup = group.WeakRef();
        mover.GetTransform().SetPosition(Vec3(0, 0, 0)); // into both at once
        w.runner.Step();
        std::sort(w.contacts.begin(), w.contacts.end());
        if (delay > 0) {
            EXPECT_EQ(w.contacts, (std::vector<std::string>{"left<-mover", "mover<-left", "mover<-right",
                                                            "right<-mover"}));
        } else {
            // Either gate may be handled first, so both outcomes pass. In each, the pair that
            // triggered the removal is still reported to both sides, and the other pair not at
            // all.
            const std::vector<std::string> left{"left<-mover", "mover<-left"},
                right{"mover<-right", "right<-mover"};
            EXPECT_TRUE(w.contacts == left || w.contacts == right) << testing::PrintToString(w.contacts);
            w.runner.Step();
            EXPECT_EQ(weakGroup.Get(), nullptr); // destroyed and freed
        }
    }
}

TEST(PhysicsQueries, RaycastFindsTheNearestWithMasksAndTriggerChoice) {
    World w;
    SceneObject& near = w.Box("near", Vec3(0, 0, 3), true, false);
    SceneObject& far = w.Box("far", Vec3(0, 0, 6), false, false);
    // Set before the step, so the layer is in force for the queries below.
    near.SetLayer(4);
    w.runner.Step();
    auto& physics = engine::Physics(w.E());
    auto hit = physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10);
    // Stops the test on a miss, since an empty result must not be dereferenced. The box centred at
    // z 3 reaches from 2.5 to 3.5, hence a hit at 2.5.
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->Object(), &near);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);
    EXPECT_NEAR(hit->point.z, 2.5f, 1e-5f);

    hit = physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10, {.triggers = false});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->Object(), &far);
    // Bit n of the mask stands for layer n. Clearing bit 4 hides the near box, so the ray goes on
    // to the far one.
    hit = physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10, {.layerMask = ~(1u << 4)});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->Object(), &far);
    // The ray ends at 2.4, just short of the near face at 2.5.
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 2.4f));
    // From inside "near" the ray sees what lies beyond it, not the box around it.
    hit = physics.Raycast(Vec3(0, 0, 3), Vec3(0, 0, 1), 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->Object(), &far);
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, -1), 10));
}

TEST(PhysicsQueries, ClosestPointIsThePointItselfInside) {
    World w;
    SceneObject& box = w.Box("box", Vec3(0, 0, 0), true, false);
    // Scale 2 takes the half width from 0.5 to 1, so the outside point (5, 0.5, 0) is pulled in to
    // x 1 and keeps its y of 0.5.
    box.GetTransform().SetLocalScale(Vec3(2, 2, 2));
    w.runner.Step();
    auto* c = box.GetComponent<BoxCollider>();
    EXPECT_EQ(c->ClosestPoint(Vec3(0.5f, 0.2f, -0.3f)), Vec3(0.5f, 0.2f, -0.3f));
    Vec3 out = c->ClosestPoint(Vec3(5, 0.5f, 0));
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_NEAR(out.y, 0.5f, 1e-5f);
}

TEST(PhysicsQueries, TouchingHoldsFromTheContactUntilThePairPartsOrASideGoes) {
    World w;
    SceneObject& mover = w.Box("mover", Vec3(-5, 0, 0), false, true);
    SceneObject& gate = w.Box("gate", Vec3(0, 0, 0), true, false);
    SceneObject& wall = w.Box("wall", Vec3(0.5f, 0, 0), false, false); // overlaps the gate: no body
    auto touching = [&](SceneObject& a, SceneObject& b) {
        return engine::Physics(w.E()).Touching(*a.GetComponent<BoxCollider>(),
                                               *b.GetComponent<BoxCollider>());
    };
    w.runner.Step();
    EXPECT_FALSE(touching(mover, gate));
    EXPECT_FALSE(touching(gate, wall)); // overlapping, but not a pair that reports

    mover.GetTransform().SetPosition(Vec3(-0.5f, 0, 0));
    w.runner.Step();
    EXPECT_TRUE(touching(mover, gate));
    EXPECT_TRUE(touching(gate, mover));
    w.runner.Step(); // no new contact, still touching
    EXPECT_TRUE(touching(mover, gate));

    mover.GetTransform().SetPosition(Vec3(-5, 0, 0));
    // The answer comes from the pairs found by the last step, so moving a transform alone does not
    // change it.
    EXPECT_TRUE(touching(mover, gate)); // as of the last step
    w.runner.Step();
    EXPECT_FALSE(touching(mover, gate));

    mover.GetTransform().SetPosition(Vec3(-0.5f, 0, 0));
    w.runner.Step();
    gate.GetComponent<BoxCollider>()->SetEnabled(false);
    // Disabling a collider, unlike moving it, ends the touch at once, with no step in between.
    EXPECT_FALSE(touching(mover, gate));
}

namespace {

// A body and a trigger that have stood apart for a while, each under a collider-less holder.
struct StillPair {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // references below are made through it.
    World w;
    SceneObject& bodyHolder = w.E().ActiveScene().CreateObject("bodyHolder");
    SceneObject& gateHolder = w.E().ActiveScene().CreateObject("gateHolder");
    SceneObject& mover = w.Box("mover", Vec3(0), false, true);
    SceneObject& gate = w.Box("gate", Vec3(0), true, false);
    StillPair() {
        bodyHolder.GetTransform().SetPosition(Vec3(-10, 0, 0));
        gateHolder.GetTransform().SetPosition(Vec3(10, 0, 0));
        // Passing false keeps the local position, here zero, so each box lands on its holder: the
        // body at x -10, the gate at x 10. Keeping the world position instead would leave the two
        // on top of each other.
        mover.GetTransform().SetParent(&bodyHolder.GetTransform(), false);
        gate.GetTransform().SetParent(&gateHolder.GetTransform(), false);
        // Several steps without movement, so a test starts from colliders that physics has already
        // seen at rest.
        for (int i = 0; i < 5; ++i) w.runner.Step();
    }
};

struct StillChange {
    std::string name;
    std::function<void(StillPair&)> change;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const StillChange& c, std::ostream* os) {
    *os << c.name;
}

class ContactAfterStandingStill : public testing::TestWithParam<StillChange> {};

} // namespace

// Runs once per change, each time on a new StillPair. Whatever caused the overlap, one step must
// be enough to report it, once to each side.
TEST_P(ContactAfterStandingStill, IsReportedAtTheNextStep) {
    StillPair s;
    ASSERT_TRUE(s.w.contacts.empty());
    GetParam().change(s);
    s.w.runner.Step();
    EXPECT_EQ(s.w.contacts, (std::vector<std::string>{"mover<-gate", "gate<-mover"}));
}

// The pair starts at x -10 and 10, and each change makes them overlap by its own route. Growing
// the holder 50 times, for instance, makes the gate span -15 to 35, which covers the body. The
// names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    PhysicsContacts, ContactAfterStandingStill,
    testing::Values(
        StillChange{"the_body_moves",
                    [](StillPair& s) { s.mover.GetTransform().SetPosition(Vec3(9.5f, 0, 0)); }},
        StillChange{"its_holder_moves",
                    [](StillPair& s) { s.bodyHolder.GetTransform().SetPosition(Vec3(9.5f, 0, 0)); }},
        StillChange{"the_trigger_is_carried_by_its_holder",
                    [](StillPair& s) { s.gateHolder.GetTransform().SetPosition(Vec3(-9.8f, 0, 0)); }},
        StillChange{"the_holder_grows_the_trigger_onto_the_body",
                    [](StillPair& s) { s.gateHolder.GetTransform().SetLocalScale(Vec3(50, 1, 1)); }},
        StillChange{
            "the_body_is_put_under_the_gate",
            [](StillPair& s) { s.mover.GetTransform().SetParent(&s.gateHolder.GetTransform(), false); }},
        StillChange{"the_body_is_enabled_where_it_was_moved_while_disabled",
                    [](StillPair& s) {
                        auto* box = s.mover.GetComponent<BoxCollider>();
                        box->SetEnabled(false);
                        s.w.runner.Step();
                        // Moved while its collider is off, with a step after it, so by the time
                        // the box is enabled the movement itself is already a step old.
                        s.mover.GetTransform().SetPosition(Vec3(10, 0, 0));
                        s.w.runner.Step();
                        box->SetEnabled(true);
                    }},
        StillChange{"the_body_is_shown_where_it_was_moved_while_hidden",
                    [](StillPair& s) {
                        s.bodyHolder.SetActive(false);
                        s.w.runner.Step();
                        // Here the holder is both hidden and moved, so the body's own transform is
                        // never touched. It reappears at 10.3, overlapping the gate at 10.
                        s.bodyHolder.GetTransform().SetPosition(Vec3(10.3f, 0, 0));
                        s.w.runner.Step();
                        s.bodyHolder.SetActive(true);
                    }}),
    [](const testing::TestParamInfo<StillChange>& info) { return info.param.name; });

TEST(PhysicsQueries, ALayerChangeOfAStillColliderCountsFromTheNextStep) {
    World w;
    SceneObject& box = w.Box("box", Vec3(0, 0, 5), false, false);
    for (int i = 0; i < 3; ++i) w.runner.Step();
    // Casts with a mask of a single bit, so a hit means the box is on exactly that layer as far as
    // physics knows.
    auto hits = [&](int layer) {
        return engine::Physics(w.E())
            .Raycast(Vec3(0), Vec3(0, 0, 1), 10, {.layerMask = 1u << layer})
            .has_value();
    };
    EXPECT_TRUE(hits(0));
    // Only the layer changes. The box has been still for three steps, so the update cannot rely on
    // movement to be noticed.
    box.SetLayer(5);
    w.runner.Step();
    EXPECT_FALSE(hits(0));
    EXPECT_TRUE(hits(5));
}
