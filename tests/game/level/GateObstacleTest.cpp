/*
 * Brings a player's snake to a pair of gates and checks how many segments it has afterwards and
 * whether the pair is gone. Gates writes the scene entry for a pair, SnakeWorld loads it, and the
 * head is either set down on one gate or run between the two. The table of cases covers values
 * that grow, cut or do nothing; the plain tests cover how the two gates of a pair affect each
 * other.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.hpp"
#include "engine/core/Template.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "game/level/GateObstacle.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

namespace {

json Gates(int left, int right) {
    return {{"template", "GateGroup"},
            {"name", "Gates"},
            {"position", {0, 0, 5}},
            {"overrides", {{"GateLeft:GateObstacle.value", left}, {"GateRight:GateObstacle.value", right}}}};
}

std::string Text(engine::SceneObject& gate) {
    return gate.GetTransform().Find("Label")->Object().GetComponent<engine::TextLabel3D>()->text;
}

} // namespace

struct GateCase {
    const char* what;
    int length;   // stored, head included
    int value;    // of the left gate
    // The head is not counted here, though length includes it: length 5 means 4 segments, and a
    // gate of -1 leaves 3.
    size_t after; // segments after the pass
    bool consumed;
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.what;
}

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, PassingTheHeadGrowsOrCutsByItsValue) {
    const GateCase& c = GetParam();
    SnakeWorld w("gate");
    w.Settings().SetInt("Length", c.length);
    // The right gate is worth 1, so touching it by mistake would show: the zero case would end
    // with 4 segments instead of 3.
    w.Load({Gates(c.value, 1)});
    w.Step();
    engine::SceneObject& group = w.Named("Gates");
    engine::SceneObject& gate = group.GetTransform().Find("GateLeft")->Object();
    EXPECT_EQ(Text(gate), std::string(c.value > 0 ? "+" : "").append(std::to_string(c.value)));
    engine::Ref<engine::SceneObject> groupRef = &group; // a consumed group is freed at its frame's end
    w.Head().SetPosition(gate.GetTransform().Position());
    w.Steps(4); // the contact, then the dropped obstacle's contact with its segment
    EXPECT_EQ(w.PlayerCount(), c.after) << c.what;
    // Freed and merely marked as destroyed both count as consumed; the plain reference may dangle
    // by now, so only the Ref is asked.
    EXPECT_EQ(!groupRef || groupRef->IsDestroyed(), c.consumed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Values, Gate,
                         ::testing::Values(GateCase{"plus one", 3, 1, 3, true},
                                           GateCase{"plus five", 3, 5, 7, true},
                                           GateCase{"minus one cuts the tail", 5, -1, 3, true},
                                           GateCase{"minus k on k leaves the head", 4, -3, 0, true},
                                           GateCase{"minus four on three does nothing", 4, -4, 3, false},
                                           GateCase{"zero does nothing", 4, 0, 3, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "plus
                             // one" becomes "plus_one".
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(Gate, NegativeGatesLookBadAndOneTakenRemovesTheGroup) {
    SnakeWorld w("gategroup");
    w.Settings().SetInt("Length", 2);
    w.Load({Gates(2, -1)});
    w.Step();
    engine::SceneObject& group = w.Named("Gates");
    auto* right = group.GetTransform().Find("GateRight")->Object().GetComponent<game::GateObstacle>();
    EXPECT_EQ(right->gateMesh->sharedMaterial->name, "GateBad");
    EXPECT_EQ(right->gateMesh2->sharedMaterial->name, "GateBad");
    EXPECT_EQ(Text(right->Object()), "-1");
    // The raw pointer dies with the group, so a Ref takes over before the head is moved.
    engine::Ref<game::GateObstacle> rightRef = right;
    w.Head().SetPosition(group.GetTransform().Find("GateLeft")->Object().GetTransform().Position());
    w.Step();
    // One segment plus 2; had the right gate counted as well, it would be 2.
    EXPECT_EQ(w.PlayerCount(), 3u);
    w.Step();
    EXPECT_EQ(rightRef.Get(), nullptr); // the other gate went with its group, and is freed
}

// The start lane, x = 0, runs through the gap between the two gates of a pair, and the head reaches
// across it: it touches both in the same physics step.
TEST(Gate, RunningDownTheMiddleOfAPairTakesOnlyOneOfThem) {
    SnakeWorld w("gatemiddle");
    w.Load({Gates(2, 3)});
    w.Step();
    w.StartRun();
    for (int i = 0; i < 240 && w.Head().Position().z < 7; ++i) w.Step(true, 0);
    ASSERT_GE(w.Head().Position().z, 7) << "never passed the gates";
    // The snake is expected to start with no segments, so 2 or 3 means one gate was taken and 5
    // would mean both. Which of them wins is left open.
    const size_t grown = w.PlayerCount();
    EXPECT_TRUE(grown == 2u || grown == 3u) << "grew by " << grown;
    EXPECT_EQ(w.E().ActiveScene().FindByName("Gates"), nullptr);
}
