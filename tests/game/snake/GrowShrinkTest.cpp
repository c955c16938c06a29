#include <gtest/gtest.h>

#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "game/snake/BodyPart.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

namespace {

std::string MaterialName(engine::SceneObject& o) {
    auto* r = o.GetComponent<engine::MeshRenderer>();
    return r && r->sharedMaterial ? r->sharedMaterial->name : "";
}

engine::Color ImageColor(game::SnakeController& c, const std::string& name) {
    for (auto* img : c.head->GetComponentsInChildren<engine::ImageWidget>())
        if (img->Object().Name() == name) return img->color;
    return {};
}

// The player's snake at the stored length and one enemy of four parts at z = 10, after the first frame.
game::SnakeController& WithEnemy(SnakeWorld& w, int length) {
    w.Settings().SetInt("Length", length);
    w.Load({EnemyObject("EnemySnake", 10, 4)});
    w.Step();
    return EnemyOf(w);
}

} // namespace

TEST(SnakeGrow, AddsOneSpacingBehindTheTailOrBehindTheStartWhenHeadAlone) {
    SnakeWorld w("grow");
    w.Load();
    w.Step();
    w.Player().canMove = true;
    w.Steps(20, true, 0); // the head has run ahead of the start point
    ASSERT_GT(w.Head().Position().z, 0.5f);
    w.Player().Grow();
    ASSERT_EQ(w.PlayerCount(), 1u);
    EXPECT_EQ(w.Player().segments[0]->GetTransform().Position(),
              Vec3(0, 0, -1)); // behind the start, not the head
    EXPECT_EQ(w.Player().segments[0]->GetComponent<game::BodyPart>()->snakeController, &w.Player());
    w.Player().Grow();
    w.Player().Grow();
    w.Player().Grow();
    EXPECT_EQ(w.PlayerLabel(), "5");
    Vec3 last = w.Player().segments[3]->GetTransform().Position();
    Vec3 before = w.Player().segments[2]->GetTransform().Position();
    EXPECT_EQ(last, before - Vec3(0, 0, 1));
}

TEST(SnakeShrink, CutsAtTheTouchedSegmentOrTheLastTwoAndKeepsShedPartsInPlace) {
    SnakeWorld w("shrink");
    w.Settings().SetInt("Length", 7);
    w.Load();
    w.Step();
    auto& c = w.Player();
    engine::SceneObject* third = c.segments[2];
    Vec3 at = third->GetTransform().Position();
    c.Shrink(third);
    EXPECT_EQ(w.Count(c), 2u);
    EXPECT_EQ(w.Label(c), "3");
    w.Step();
    EXPECT_EQ(third->GetComponent<game::BodyPart>(), nullptr); // no longer reacts to contacts
    EXPECT_TRUE(third->ActiveInHierarchy());
    EXPECT_EQ(third->GetTransform().Position(), at);

    c.Shrink(nullptr);
    EXPECT_EQ(w.Count(c), 0u);
    c.Shrink(nullptr); // fewer than two: nothing beyond the pulse
    c.Shrink(third);   // not one of the snake's segments
    EXPECT_EQ(w.Label(c), "1");
}

TEST(SnakeShrink, AnObstacleOnTheFirstSegmentShedsEverySegment) {
    SnakeWorld w("obstacle");
    w.Settings().SetInt("Length", 4);
    w.Load({{{"template", "Obstacle"}, {"name", "Obstacle"}, {"position", {0, 0, -1}}}});
    w.Steps(3);
    EXPECT_EQ(w.PlayerCount(), 0u);
    EXPECT_EQ(w.PlayerLabel(), "1");
}

TEST(SnakeEating, PartsLeftByAnEatenEnemyHeadAreStillEatenAndShedTheRestOfTheChain) {
    SnakeWorld w("eat-remains");
    game::SnakeController& enemy = WithEnemy(w, 6);
    std::vector<engine::SceneObject*> parts(enemy.segments.begin(), enemy.segments.end());
    ASSERT_EQ(parts.size(), 3u);
    engine::Ref<engine::SceneObject> enemyObject = &enemy.Object();
    w.Head().SetPosition(enemy.head->GetTransform().Position() + Vec3(0, 0, 0.9f)); // head on
    w.Steps(2);
    ASSERT_EQ(enemyObject.Get(), nullptr) << "the head was eaten and the controller freed with it";
    EXPECT_EQ(w.PlayerCount(), 6u);

    // From the side, so the head reaches the first part only: it and the parts behind it are shed.
    w.Head().SetPosition(parts[0]->GetTransform().Position() + Vec3(0.9f, 0, 0));
    w.Step();
    EXPECT_FALSE(parts[0]->ActiveSelf());
    EXPECT_EQ(w.PlayerCount(), 7u);
    w.Step();
    for (engine::SceneObject* part : parts) EXPECT_EQ(part->GetComponent<game::BodyPart>(), nullptr);
    w.Head().SetPosition(parts[2]->GetTransform().Position() + Vec3(0.9f, 0, 0));
    w.Steps(2);
    EXPECT_TRUE(parts[2]->ActiveSelf());
    EXPECT_EQ(w.PlayerCount(), 7u);
}

TEST(SnakeEating, PlayerHeadEatsAWeakerEnemyPartAndGrows) {
    SnakeWorld w("eat");
    game::SnakeController& enemy = WithEnemy(w, 4);
    ASSERT_EQ(w.Count(enemy), 3u);
    engine::SceneObject* last = enemy.segments[2];

    // A player segment touching an enemy part does nothing; only the head eats.
    w.Player().segments[2]->GetTransform().SetPosition(last->GetTransform().Position());
    w.Step();
    EXPECT_EQ(w.Count(enemy), 3u);
    w.Player().segments[2]->GetTransform().SetPosition(Vec3(0, 0, -3));

    // From behind, so the head reaches the last part only.
    w.Head().SetPosition(last->GetTransform().Position() - Vec3(0, 0, 0.9f));
    w.Step();
    EXPECT_EQ(w.Count(enemy), 2u);
    EXPECT_FALSE(last->ActiveSelf());
    EXPECT_EQ(w.PlayerCount(), 4u);
    EXPECT_EQ(MaterialName(*enemy.head), "EnemyGood");
}

TEST(SnakeMarks, StrongerEnemiesTurnBadAndBlockUntilThePlayerOutgrowsThem) {
    SnakeWorld w("marks");
    w.Settings().SetInt("Length", 5);           // 4 segments
    w.Load({EnemyObject("EnemySnake", 10, 6)}); // 5 segments
    w.Steps(31);                                // marks come 0.5 s after the first frame
    game::SnakeController& enemy = EnemyOf(w);
    EXPECT_EQ(MaterialName(*enemy.head), "EnemyBad");
    EXPECT_EQ(enemy.head->Tag(), "CannotGoThrough");
    for (engine::SceneObject* s : enemy.segments) EXPECT_EQ(s->Tag(), "CannotGoThrough");
    EXPECT_EQ(ImageColor(enemy, "Arrow"), engine::Color(128 / 255.0f, 0, 0, 1));
    EXPECT_EQ(ImageColor(enemy, "Bubble"), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(w.Player().head->Tag(), "Untagged");
    EXPECT_EQ(MaterialName(*w.Player().head), "PlayerSnake");

    // The head touching a stronger part does not eat it.
    engine::SceneObject* tail = enemy.segments.back();
    w.Head().SetPosition(tail->GetTransform().Position() - Vec3(0, 0, 0.9f));
    w.Step();
    EXPECT_EQ(w.Count(enemy), 5u);
    w.Head().SetPosition(Vec3(0, 0, 0));
    w.Step();

    w.Player().Grow(); // equal counts make the enemy weaker
    EXPECT_EQ(MaterialName(*enemy.head), "EnemyGood");
    EXPECT_EQ(enemy.segments[0]->Tag(), "Untagged");
    EXPECT_EQ(ImageColor(enemy, "Arrow"), engine::Color(0, 128 / 255.0f, 0, 1));
}

// The marks recolour the head's own renderer only: its eyes keep their whites and pupils, and
// carry no collider that could touch anything.
TEST(SnakeMarks, AnEnemysEyesKeepTheirColoursAndTakeNoContacts) {
    SnakeWorld w("eyes");
    w.Settings().SetInt("Length", 4);
    w.Load({EnemyObject("EnemySnake", 10, 3)});
    w.Steps(31);
    game::SnakeController& enemy = EnemyOf(w);
    ASSERT_EQ(MaterialName(*enemy.head), "EnemyGood");
    EXPECT_EQ(EyeMaterials(*enemy.head), kEyes);
    w.Player().Shrink(w.Player().segments.front()); // the player down to its head: the enemy turns stronger
    ASSERT_EQ(MaterialName(*enemy.head), "EnemyBad");
    EXPECT_EQ(EyeMaterials(*enemy.head), kEyes);
    EXPECT_EQ(EyeMaterials(*w.Player().head), kEyes);
    for (auto* c : enemy.head->GetComponentsInChildren<engine::Collider>())
        EXPECT_EQ(&c->Object(), enemy.head);
}
