/*
 * Runs whole snakes in a SnakeWorld, frame by frame with injected drags, and checks where heads
 * and segments end up. The tests follow a run in order: building the snake from the stored length,
 * the drag that starts the run, steering against walls and the clamp, the segments trailing the
 * head, and the controller's end. Most load a scene and step once before touching the snake,
 * because heads and segments are looked up after that first frame. Expected positions are worked
 * out from the frame time, so they hold for the fixed step the world was given.
 */
#include <gtest/gtest.h>

#include "engine/core/Format.hpp"
#include "engine/core/Input.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

namespace {
// SnakeWorld's default frame time. The frame rate test uses it too, as the reference its other
// rates must match.
constexpr float kDt = 1.0f / 60.0f;

// A solid box centred at `at`. The tag is what sets it apart from an ordinary collider for the
// head's probes.
json Wall(const std::string& name, Vec3 at, Vec3 size) {
    return {{"name", name},
            {"tag", "CannotGoThrough"},
            {"position", {at.x, at.y, at.z}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
}
} // namespace

// The stored length counts the head: 5 gives four segments and the label "5". An absent length and
// a stored 0 both give a lone head labelled "1".
struct LengthCase {
    int stored; // -1: absent
    size_t segments;
    const char* label;
};

// Also supplies the test names through PrintToString, so it must yield letters and digits; the
// minus of -1 could not stand in a name.
void PrintTo(const LengthCase& c, std::ostream* os) {
    if (c.stored < 0)
        *os << "NoStoredLength";
    else
        *os << "StoredLength" << c.stored;
}

class SnakeSetUp : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SnakeSetUp, BuildsThePlayerFromTheStoredLength) {
    SnakeWorld w("setup");
    // Stored before the load, so the value is there whenever the snake gets built.
    if (GetParam().stored >= 0) w.Settings().SetInt("Length", GetParam().stored);
    w.Load();
    w.Step();
    ASSERT_NE(game::links::Player, nullptr);
    EXPECT_EQ(w.PlayerCount(), GetParam().segments);
    EXPECT_EQ(w.PlayerLabel(), GetParam().label);
    // The head starts at the origin and the segments line up behind it one unit apart: four of
    // them stand at z = -1 to -4.
    for (size_t k = 0; k < w.Player().segments.size(); ++k)
        EXPECT_EQ(w.Player().segments[k]->GetTransform().Position(),
                  Vec3(0, 0, -1.0f * static_cast<float>(k + 1)));
    EXPECT_TRUE(w.Player().head->NameContains("Head"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, SnakeSetUp,
                         ::testing::Values(LengthCase{-1, 0, "1"}, LengthCase{5, 4, "5"},
                                           LengthCase{0, 0, "1"}),
                         [](const auto& info) { return testing::PrintToString(info.param); });

TEST(SnakeRun, StartsOnTheFirstDragOverTheThresholdAndSteersInThatFrame) {
    SnakeWorld w("runstart");
    w.Settings().SetInt("Current_Level", 4);
    w.Settings().SetInt("Length", 3);
    w.Load({EnemyObject("EnemySnake", 20, 2)});
    w.Step();
    // Index 1 is the enemy's head, as Load places the player ahead of the extra objects.
    auto* enemyHead = w.E().FindObjectsOfType<game::HeadOfSnake>()[1];
    // Cleared by hand, so that finding it set further down shows the run start released the enemy.
    enemyHead->canMove = false;

    w.Steps(3, true, 0.0f); // finger down, still
    w.Step(true, 0.1f);     // step 0.1 * dt * 4, below 0.01
    EXPECT_FALSE(w.Player().canMove);
    EXPECT_TRUE(w.Named("StartPanel").ActiveSelf());
    EXPECT_EQ(w.Head().Position(), Vec3(0, 0, 0));

    // 1.0 / 60 * 4 = 0.067, over the threshold of 0.01. The same frame must start the run and
    // already move the head by that step.
    w.Step(true, 1.0f);
    EXPECT_TRUE(w.Player().canMove);
    EXPECT_FALSE(w.Named("StartPanel").ActiveSelf());
    // The stored level counts from zero: 4 is logged and reported as level 5.
    EXPECT_EQ(w.LogCount("Current_Level 5"), 1u);
    EXPECT_EQ(w.AnalyticsNames(), (std::vector<std::string>{"Level_Started_5"}));
    EXPECT_TRUE(enemyHead->canMove);
    EXPECT_NEAR(w.Head().Position().x, 1.0f * kDt * 4, 1e-6f);
    EXPECT_NEAR(w.Head().Position().z, 3.0f * kDt, 1e-6f);
    w.Step(true, 1.0f);
    EXPECT_EQ(w.AnalyticsNames().size(), 1u); // once per level
}

TEST(SnakeRun, FingerUpFreezesTheSnakeUnlessItFollowsRegardlessOrIsCarried) {
    SnakeWorld w("freeze");
    w.Settings().SetInt("Length", 3);
    w.Load();
    w.Step();
    w.StartRun();
    w.Steps(5, true, 0);
    Vec3 head = w.Head().Position();
    Vec3 tail = w.Player().segments[1]->GetTransform().Position();
    w.Steps(5, false);
    EXPECT_EQ(w.Head().Position(), head);
    EXPECT_EQ(w.Player().segments[1]->GetTransform().Position(), tail);

    // Sideways offset that only following can close.
    w.Player().segments[0]->GetTransform().SetPosition(Vec3(2, 0, head.z - 1));
    // The head stands at x = 0.067 after the starting drag, so the segment put at x = 2 must come
    // in to 0.6 from it, at 0.667.
    w.Player().bodyPartsFollowRegardless = true;
    w.Step(false);
    EXPECT_EQ(w.Head().Position(), head); // no input: the head itself does not move
    EXPECT_NEAR(w.Player().segments[0]->GetTransform().Position().x, head.x + 0.6f, 1e-5f);

    // Switched off again, so that the head's parent alone accounts for the following below.
    w.Player().bodyPartsFollowRegardless = false;
    w.Player().segments[0]->GetTransform().SetPosition(Vec3(2, 0, head.z - 1));
    engine::SceneObject& carrier = w.E().ActiveScene().CreateObject("Carrier");
    w.Head().SetParent(&carrier.GetTransform());
    w.Step(false);
    EXPECT_NEAR(w.Player().segments[0]->GetTransform().Position().x, head.x + 0.6f, 1e-5f);
}

struct ProbeCase {
    const char* what;
    Vec3 wallAt, wallSize;
    float drag;
    bool advances;
    int sideways; // -1, 0 or +1: which way the head moved in x
};

// Prints the description as it is. Its spaces and commas cannot stand in a test name, so the suite
// names its cases through CaseName instead.
void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.what;
}

class SnakeProbes : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(SnakeProbes, CannotGoThroughBlocksOnlyItsOwnDirection) {
    const ProbeCase& c = GetParam();
    SnakeWorld w("probes");
    w.Load({Wall("Wall", c.wallAt, c.wallSize)});
    w.Step();
    w.Player().canMove = true; // past the run start, so the drag below is the only input
    w.Step(true, c.drag);
    Vec3 p = w.Head().Position();
    EXPECT_EQ(p.z > 0, c.advances) << c.what;
    // Movement under 1e-6 counts as none, which keeps rounding from reading as a sideways step.
    EXPECT_EQ(p.x > 1e-6f ? 1 : (p.x < -1e-6f ? -1 : 0), c.sideways) << c.what;
}

// The walls are 0.2 thick, so one centred 0.7 away has its near face at 0.6, within reach, and one
// at 0.8 has it at 0.7, out of reach. The "just ahead" wall spans z = 0.125 to 0.175: a single
// probe straight sideways from the head's centre would miss it.
INSTANTIATE_TEST_SUITE_P(
    Walls, SnakeProbes,
    ::testing::Values(
        ProbeCase{"ahead blocks the advance", {0, 0, 0.7f}, {1, 1, 0.2f}, 1.0f, false, 1},
        ProbeCase{"ahead, out of reach", {0, 0, 0.8f}, {1, 1, 0.2f}, 1.0f, true, 1},
        ProbeCase{"right wall refuses right", {0.7f, 0, 0}, {0.2f, 1, 0.1f}, 1.0f, true, 0},
        ProbeCase{"right wall allows left", {0.7f, 0, 0}, {0.2f, 1, 0.1f}, -1.0f, true, -1},
        ProbeCase{"right wall just ahead refuses right", {0.7f, 0, 0.15f}, {0.2f, 1, 0.05f}, 1.0f, true, 0},
        ProbeCase{"left wall refuses left", {-0.7f, 0, 0}, {0.2f, 1, 0.1f}, -1.0f, true, 0},
        ProbeCase{"left wall allows right", {-0.7f, 0, 0}, {0.2f, 1, 0.1f}, 1.0f, true, 1}),
    [](const auto& info) { return CaseName(info.param.what); });

class SteeringAtFrameRate : public ::testing::TestWithParam<int> {};

TEST_P(SteeringAtFrameRate, TheSameDragMovesTheHeadTheSameDistance) {
    const int fps = GetParam();
    SnakeWorld w("fps", 1.0f / static_cast<float>(fps));
    w.Load();
    w.Step();
    w.StartRun();
    const Vec3 from = w.Head().Position();
    // Half a second of drag adding up to 30 in "Mouse X", however many frames carry it.
    const int frames = fps / 2;
    // Per frame this is 2 at 30 fps, 1 at 60 and about 0.42 at 144.
    w.Steps(frames, true, 30.0f / static_cast<float>(frames));
    const Vec3 to = w.Head().Position();
    // 30 / 60 * 4 = 2 units at each rate. With the starting drag the head stays short of the clamp
    // at x = 3, which would otherwise hide a difference.
    EXPECT_NEAR(to.x - from.x, 30.0f * kDt * 4, 1e-4f); // what 60 frames a second always gave
    EXPECT_NEAR(to.z - from.z, 3.0f * 0.5f, 1e-4f);     // the advance was already per second
}

INSTANTIATE_TEST_SUITE_P(Fps, SteeringAtFrameRate, ::testing::Values(30, 60, 144),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

TEST(SnakeRun, HeadStaysWithinTheClampAndSegmentsFollowByTheRule) {
    SnakeWorld w("clamp");
    w.Settings().SetInt("Length", 3);
    w.Load();
    w.Step();
    w.Player().canMove = true;
    // Each frame asks for 100 / 60 * 4 = 6.7 units, far past the limit of 3.
    w.Steps(30, true, 100.0f);
    EXPECT_FLOAT_EQ(w.Head().Position().x, 3.0f);

    auto& segs = w.Player().segments;
    // Both segments are put too far from the head for smoothing alone to close the gap in one
    // frame, so the 0.6 limit decides x.
    segs[0]->GetTransform().SetPosition(Vec3(0, 2, 0));
    segs[1]->GetTransform().SetPosition(Vec3(-4, -3, 0));
    w.Step(true, 0);
    Vec3 h = w.Head().Position(), a = segs[0]->GetTransform().Position(),
         b = segs[1]->GetTransform().Position();
    // One frame's share of the remaining gap, 1/6. From height 2 towards a head at 0, the first
    // segment drops to 1.67. In x the chain is 3, 2.4, 1.8.
    const float t = kDt * 10;
    EXPECT_FLOAT_EQ(a.z, h.z - 1);
    EXPECT_FLOAT_EQ(b.z, a.z - 1);
    EXPECT_NEAR(a.x, h.x - 0.6f, 1e-5f);        // clamped to m from the head
    EXPECT_NEAR(a.y, 2 + (h.y - 2) * t, 1e-5f); // the first segment's height only trails
    EXPECT_NEAR(b.x, a.x - 0.6f, 1e-5f);
    EXPECT_NEAR(b.y, a.y - 0.6f, 1e-5f); // later segments' height is clamped too
}

TEST(SnakeRun, AndroidValuesReplaceTheEditorsAndStopEnemyStopsTheHead) {
    SnakeWorld w("android");
    // Replaced before the load, so the controller already sees Android when it sets itself up.
    w.E().GetPlatform().isAndroid = [] { return true; };
    w.Load({EnemyObject("EnemySnake", 10, 3, {{"stopEnemyAfterSeconds", 0.5}})},
           PlayerObject({{"speedHorizontal", 9}, {"delayedOnX", 1}}));
    w.Step();
    EXPECT_FLOAT_EQ(w.Player().speedHorizontal, 5);
    EXPECT_FLOAT_EQ(w.Player().speedHorizontalMobile, 5);
    EXPECT_FLOAT_EQ(w.Player().delayedOnX, 8);

    auto enemies = w.E().FindObjectsOfType<game::SnakeController>();
    // Takes whichever of the two is not the player's, without relying on the search order.
    game::SnakeController* enemy = enemies[0] == game::links::Player ? enemies[1] : enemies[0];
    auto* enemyHead = enemy->head->GetComponent<game::HeadOfSnake>();
    // Set by hand because no run is started here; the last check then shows a real change.
    enemyHead->canMove = true;
    EXPECT_TRUE(enemy->head->NameContains("Head") && enemy->head->NameContains("Enemy"));
    EXPECT_TRUE(enemy->segments[0]->NameContains("EnemyPart"));
    // Half a second is 30 frames; one more makes sure the time has passed.
    w.Steps(31);
    EXPECT_FALSE(enemyHead->canMove);
}

TEST(SnakeRun, PlayerReadsNullOnceTheControllerIsFreedAndWhenItsSceneGoes) {
    SnakeWorld w("player-static");
    w.Load();
    w.Step();
    // Kept for comparing addresses; it must not be followed once the next step has freed the
    // controller.
    game::SnakeController* player = game::links::Player;
    w.E().Destroy(*player);                 // as the win and game over do
    EXPECT_EQ(game::links::Player, player); // until the frame's end
    w.Step();
    EXPECT_EQ(game::links::Player, nullptr);
    ASSERT_NE(game::SnakeController::PlayerRemains, nullptr);
    EXPECT_NE(game::SnakeController::PlayerRemains->head.Get(), nullptr);
    w.Load();
    w.Step();
    ASSERT_NE(game::links::Player, nullptr);
    // A null player leaves the controller out of the new scene. No step follows: the link must
    // already be null when the load returns.
    w.Load(json::array(), nullptr);
    EXPECT_EQ(game::links::Player, nullptr);
}

// How the level's first frame meets a finger that is already dragging.
struct FirstFrameCase {
    const char* what;
    const char* scene;
    bool hostDrags;   // false: the scene's own input script drags
    bool reloadWithR; // R pressed mid-drag: the reloaded level's first frame is dragged too
};

void PrintTo(const FirstFrameCase& c, std::ostream* os) {
    *os << c.what;
}

class RunStartOnFirstFrame : public ::testing::TestWithParam<FirstFrameCase> {};

TEST_P(RunStartOnFirstFrame, EveryEnemyHeadMovesAfterwards) {
    const FirstFrameCase& c = GetParam();
    SnakeWorld w("firstframe");
    // Loads one of the game's own scenes by name instead of the small one Load builds.
    w.E().GetScenes().LoadSceneNow(c.scene);
    engine::FrameInput drag;
    drag.pointerHeld = c.hostDrags;
    drag.mouseX = c.hostDrags ? 1.0f : 0.0f;
    if (c.reloadWithR) {
        w.session.Stepper().Step(drag); // the run starts in the first level
        // Copies the drag, so the finger stays down while R is pressed.
        engine::FrameInput r = drag;
        r.keysDown = {engine::Key::R};
        w.session.Stepper().Step(r);
    }
    w.session.Stepper().Step(drag); // the level's first frame
    ASSERT_TRUE(w.Player().canMove) << c.what;
    // Each enemy head is kept with its z after the first frame, to measure its advance from there.
    std::vector<std::pair<game::HeadOfSnake*, float>> enemies;
    for (game::HeadOfSnake* h : w.E().FindObjectsOfType<game::HeadOfSnake>())
        if (h->IsEnemy()) enemies.push_back({h, h->GetTransform().Position().z});
    // Without an enemy the loop at the end would check nothing and still pass.
    ASSERT_FALSE(enemies.empty()) << c.what;
    for (int i = 0; i < 30; ++i) w.session.Stepper().Step(drag);
    // The flag alone is not enough: over the 30 frames each head must also have gained more than
    // 0.1 in z.
    for (auto [h, z] : enemies) {
        EXPECT_TRUE(h->canMove) << c.what << ": " << h->Object().Name();
        EXPECT_GT(h->GetTransform().Position().z, z + 0.1f) << c.what << ": " << h->Object().Name();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, RunStartOnFirstFrame,
    ::testing::Values(FirstFrameCase{"the demo scene's scripted drag", "SnakeDemo", false, false},
                      FirstFrameCase{"a level loaded under a moving finger", "Level1", true, false},
                      FirstFrameCase{"R pressed while dragging", "Level1", true, true}),
    [](const auto& info) { return CaseName(info.param.what); });
