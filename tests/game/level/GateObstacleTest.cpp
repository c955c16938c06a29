#include <gtest/gtest.h>

#include "engine/core/Resources.hpp"
#include "engine/core/Template.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "game/level/GateObstacle.hpp"
#include "game/level/PlusTextsManager.hpp"
#include "game/services/VibrationManager.hpp"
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
    size_t after; // segments after the pass
    bool consumed;
};

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, PassingTheHeadGrowsOrCutsByItsValue) {
    const GateCase& c = GetParam();
    SnakeWorld w("gate");
    w.Settings().SetInt("Length", c.length);
    w.Load({Gates(c.value, 1)});
    w.Step();
    engine::SceneObject& group = w.Named("Gates");
    engine::SceneObject& gate = group.GetTransform().Find("GateLeft")->Object();
    EXPECT_EQ(Text(gate), c.value > 0 ? "+" + std::to_string(c.value) : std::to_string(c.value));
    w.Head().SetPosition(gate.GetTransform().Position());
    w.Steps(4); // the contact, then the dropped obstacle's contact with its segment
    EXPECT_EQ(w.Count(w.Player()), c.after) << c.what;
    EXPECT_EQ(group.IsDestroyed(), c.consumed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Values, Gate,
                         ::testing::Values(GateCase{"plus one", 3, 1, 3, true},
                                           GateCase{"plus five", 3, 5, 7, true},
                                           GateCase{"minus one cuts the tail", 5, -1, 3, true},
                                           GateCase{"minus k on k leaves the head", 4, -3, 0, true},
                                           GateCase{"minus four on three does nothing", 4, -4, 3, false},
                                           GateCase{"zero does nothing", 4, 0, 3, false}),
                         [](const auto& info) {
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
    w.Head().SetPosition(group.GetTransform().Find("GateLeft")->Object().GetTransform().Position());
    w.Step();
    EXPECT_EQ(w.Count(w.Player()), 3u);
    w.Step();
    EXPECT_TRUE(right->IsDestroyed()); // the other gate went with its group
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
    const size_t grown = w.Count(w.Player());
    EXPECT_TRUE(grown == 2u || grown == 3u) << "grew by " << grown;
    EXPECT_EQ(w.E().ActiveScene().FindByName("Gates"), nullptr);
}

TEST(Pickup, OnlyThePlayersHeadTakesItAndTheTextsGoRoundInARing) {
    SnakeWorld w("pickup");
    json texts = {{"name", "PlusTexts"},
                  {"components", json::array({{{"type", "PlusTextsManager"}}})},
                  {"children", json::array({{{"name", "T0"}}, {{"name", "T1"}}, {{"name", "T2"}}})}};
    json pickups = json::array({texts});
    for (int i = 0; i < 4; ++i)
        pickups.push_back({{"template", "Pickup"},
                           {"name", "Pickup" + std::to_string(i)},
                           {"position", {0, 0, 5 + 3 * i}}});
    w.Settings().SetInt("Length", 2);
    w.Load(pickups);
    w.Step();

    // A player segment has no head component; it takes nothing.
    w.Player().segments[0]->GetTransform().SetPosition(w.Named("Pickup0").GetTransform().Position());
    w.Step();
    EXPECT_EQ(w.Count(w.Player()), 1u);
    w.Player().segments[0]->GetTransform().SetPosition(Vec3(0, 0, -1));

    engine::Transform& t0 = w.Named("T0").GetTransform();
    for (int i = 0; i < 4; ++i) {
        if (i == 3) t0.SetPosition(Vec3(-100, -100, 0));
        w.Head().SetPosition(w.Named("Pickup" + std::to_string(i)).GetTransform().Position());
        w.Step();
    }
    EXPECT_EQ(w.Count(w.Player()), 5u);
    EXPECT_NE(t0.Position(), Vec3(-100, -100, 0)); // the fourth pickup took the first text again
    w.Steps(140);
    EXPECT_EQ(w.E().ActiveScene().FindByName("Pickup0"), nullptr); // gone after 2.2 s
}

TEST(Pickup, AnEnemyHeadTakesNothing) {
    SnakeWorld w("pickup-enemy");
    w.Load({EnemyObject("EnemySnake", 5, 1),
            {{"template", "Pickup"}, {"name", "Pickup"}, {"position", {0, 0, 5}}}});
    w.Steps(3);
    EXPECT_NE(w.E().ActiveScene().FindByName("Pickup"), nullptr);
    EXPECT_TRUE(w.Named("Pickup").GetComponent<engine::Collider>()->Enabled());
}

TEST(Haptics, DropsPulsesWhileOneIsPlayingAndWhenSwitchedOff) {
    SnakeWorld w("haptics");
    w.Load();
    w.Step();
    auto& log = w.E().GetLog();
    auto plays = [&] {
        size_t n = 0;
        for (auto& l : log.Lines())
            if (l.text.rfind("haptic ", 0) == 0) ++n;
        return n;
    };
    auto* v = game::VibrationManager::Instance;
    ASSERT_NE(v, nullptr);
    v->Vibr_SoftImpact();
    v->Vibr_SoftImpact(); // same frame: the first still plays
    EXPECT_EQ(plays(), 1u);
    w.Step();
    v->Vibr_Error(); // within 0.09 s of the soft impact
    EXPECT_EQ(plays(), 1u);
    w.Steps(10);
    v->Vibr_Error();
    EXPECT_EQ(plays(), 2u);
    w.Steps(60);
    v->canVibrate = false;
    v->Vibr_SoftImpact();
    v->Vibr_Error();
    EXPECT_EQ(plays(), 2u);
    v->CanVibrate();
    v->Vibr_SoftImpact();
    EXPECT_EQ(plays(), 3u);
}
