#include <gtest/gtest.h>

#include <set>

#include "engine/audio/Audio.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "game/level/FinishLine.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/snake/FollowHead.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/ParabolicJump.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;
using engine::Vec3;

namespace {

json Ground(float z0, float z1) {
    return {{"template", "Ground"},
            {"name", "Ground"},
            {"position", {0, -0.5f, (z0 + z1) / 2}},
            {"scale", {8, 1, z1 - z0}}};
}

engine::Transform& Piece(SnakeWorld& w, int i) {
    return *w.Named("LevelEnd").GetTransform().Child(static_cast<size_t>(i));
}

std::string LabelOf(engine::Transform& piece) {
    return piece.Find("MultiplierText")->Object().GetComponent<engine::TextLabel3D>()->text;
}

// A player of length parts running on a ground strip that ends at z 6, the level end behind it.
void StartFinishRun(SnakeWorld& w, int length, json levelEndOverrides = json::object()) {
    w.Settings().SetInt("Length", length);
    json levelEnd = {{"template", "LevelEnd"}, {"name", "LevelEnd"}, {"position", {0, 0, 20}}};
    if (!levelEndOverrides.empty()) levelEnd["overrides"] = levelEndOverrides;
    w.Load({Ground(-10, 6), levelEnd}, PlayerObject({{"forwardSpeed", 6}}));
    w.Step();
    w.StartRun();
}

} // namespace

TEST(MultiplierLabel, XAndOneOrTwoDigitsElseOne) {
    struct Case {
        const char* label;
        int m;
    };
    for (Case c : {Case{"X1", 1}, Case{"X7", 7}, Case{"X9", 9}, Case{"X10", 10}, Case{"X99", 99},
                   Case{"X100", 1}, Case{"X", 1}, Case{"", 1}, Case{"XA", 1}, Case{"X1B", 1}})
        EXPECT_EQ(game::FinishLine::MultiplierOfLabel(c.label), c.m) << c.label;
}

TEST(LevelEndSpawner, LaysOutLabelledPiecesAtTheGroundsEnd) {
    SnakeWorld w("spawner");
    w.Load({Ground(-10, 50), {{"template", "LevelEnd"}, {"name", "LevelEnd"}, {"position", {0, 0, 100}}}});
    w.Steps(2);
    engine::Transform& spawner = w.Named("LevelEnd").GetTransform();
    // 7.03 past where the backward ray met the ground's far end at z = 50.
    EXPECT_NEAR(spawner.Position().z, 57.03f, 1e-4f);
    ASSERT_EQ(spawner.ChildCount(), 10u);
    for (int i = 0; i < 10; ++i) {
        engine::Transform& p = Piece(w, i);
        EXPECT_EQ(LabelOf(p), std::string("X").append(std::to_string(i + 1)));
        EXPECT_NEAR(p.LocalPosition().z, 8.0f * static_cast<float>(i), 1e-5f);
        EXPECT_EQ(p.Find("FinishLineGround")->Object().ActiveSelf(), i == 0);
        EXPECT_EQ(p.Find("MakePlayerMoveToCenter")->Object().ActiveSelf(), i == 0);
        for (int g = 1; g <= 10; ++g)
            EXPECT_EQ(p.Find("Holes" + std::to_string(g))->Object().ActiveSelf(), g == i + 1)
                << i << " " << g;
        const char* mats[] = {"FinishGroundA", "FinishGroundB", "FinishGroundC"};
        EXPECT_EQ(p.Find("PieceGround")->Object().GetComponent<engine::MeshRenderer>()->sharedMaterial->name,
                  mats[i % 3]);
    }
}

TEST(LevelEndSpawner, DefaultsStackTenPiecesAtTheSpawnerWhenNoGroundIsBehind) {
    SnakeWorld w("spawner-default");
    w.Load({{{"name", "LevelEnd"},
             {"position", {0, 0, 30}},
             {"components",
              json::array({{{"type", "LevelEndSpawner"}, {"levelEndPrefab", "LevelEndPiece"}}})}}});
    w.Step();
    engine::Transform& spawner = w.Named("LevelEnd").GetTransform();
    EXPECT_EQ(spawner.Position(), Vec3(0, 0, 30));
    ASSERT_EQ(spawner.ChildCount(), 10u);
    EXPECT_EQ(Piece(w, 9).Position(), Vec3(0, 0, 30)); // spacing 0: all on top of each other
    EXPECT_EQ(LabelOf(Piece(w, 9)), "X10");
}

TEST(Finish, ThreePartsEndInTheFirstPieceWithTheLabelCountingDown) {
    SnakeWorld w("finish3");
    StartFinishRun(w, 3);
    engine::Transform& line = *Piece(w, 0).Find("FinishLine");
    auto* finish = line.Object().GetComponent<game::FinishLine>();
    std::vector<std::string> labels;
    std::string last;
    bool followerStill = true;
    for (int i = 0; i < 900 && !w.PlayerGone(); ++i) {
        engine::Vec3 rig = w.Named("CameraRig").GetTransform().Position();
        w.Step(true, i % 40 < 20 ? 0.8f : -0.8f); // steering is off in the finish run
        if (finish->UsedHoles() == 1 && w.Named("CameraRig").GetTransform().Position() != rig)
            followerStill = false;
        if (w.PlayerGone()) break; // the won head's label is hidden
        std::string label = w.PlayerLabel();
        if (label != last) labels.push_back(last = label);
    }
    ASSERT_TRUE(w.PlayerGone()) << "the snake never won";
    EXPECT_EQ(labels, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(finish->UsedHoles(), 2); // the first piece holds two holes: the third part won in the second
    EXPECT_EQ(w.LogCount("WON__2"), 1u);
    EXPECT_TRUE(followerStill);
    EXPECT_EQ(game::SnakeController::PlayerRemains->head->Name(), "Head");
    EXPECT_EQ(w.AnalyticsNames(), (std::vector<std::string>{"Level_Started_1", "Level_Completed_0"}));
}

// The face goes with the head: a shot hands its label and its eyes on to the part that becomes
// the head, the label still first, both sitting on it as they sat on the old head.
TEST(Finish, EachNewHeadTakesOnTheLabelAndTheEyes) {
    SnakeWorld w("finish-eyes");
    StartFinishRun(w, 3);
    engine::SceneObject* old = w.Player().head;
    engine::Vec3 labelAt = old->GetTransform().Child(0)->LocalPosition();
    for (int i = 0; i < 900 && w.Player().head == old; ++i) w.Step(true, 0);
    ASSERT_NE(w.Player().head, old) << "no shot came";
    engine::Transform& head = w.Head();
    ASSERT_EQ(head.ChildCount(), 2u);
    EXPECT_NE(head.Child(0)->Object().GetComponentInChildren<game::BodyCountTextSnake>(), nullptr);
    EXPECT_EQ(head.Child(0)->LocalPosition(), labelAt);
    EXPECT_EQ(head.Child(1)->LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(EyeMaterials(*w.Player().head), kEyes);
    EXPECT_TRUE(EyeMaterials(*old).empty());
}

// Two pieces hold 2 + 2 holes: the last piece takes the three parts left over, so the level
// still ends with that piece's multiplier instead of the snake running on past the end.
TEST(Finish, ASnakeLongerThanEveryHoleEndsInTheLastPiece) {
    SnakeWorld w("finish-long");
    StartFinishRun(w, 7, {{"LevelEndSpawner.spawnThisCountOfLevelEnds", 2}});
    for (int i = 0; i < 1200 && !w.PlayerGone(); ++i) w.Step(true, 0);
    ASSERT_TRUE(w.PlayerGone()) << "the snake ran past the last piece";
    EXPECT_EQ(w.LogCount("WON__2"), 1u);
    EXPECT_EQ(Piece(w, 0).Find("FinishLine")->Object().GetComponent<game::FinishLine>()->UsedHoles(), 2);
    // The third and fourth to be shot fill the last piece, the fifth and sixth go round again,
    // and the seventh wins in its first hole.
    EXPECT_EQ(Piece(w, 1).Find("FinishLine")->Object().GetComponent<game::FinishLine>()->UsedHoles(), 1);
}

// The ten pieces hold 64 holes between them, packed closer in the later pieces: a landed part
// pops up (ScaleUpDown) next to its neighbours' landing spots and must not land again in one.
TEST(Finish, EveryPartOfALongSnakeLandsOnceInItsOwnHoleAndStaysThere) {
    SnakeWorld w("finish-holes");
    StartFinishRun(w, 64);
    for (int i = 0; i < 3000 && !w.PlayerGone(); ++i) w.Step(true, 0);
    ASSERT_TRUE(w.PlayerGone()) << "the snake never won";
    EXPECT_EQ(w.LogCount("WON__10"), 1u);
    w.Steps(90); // the last part's flight

    std::vector<engine::Transform*> holes;
    for (int i = 0; i < 10; ++i)
        for (engine::Transform* t : Piece(w, i).Find("Holes" + std::to_string(i + 1))->Children())
            holes.push_back(t);
    auto holeOf = [&](const engine::Transform& part) -> engine::Transform* {
        for (engine::Transform* h : holes)
            if (h->Position() == part.Position()) return h;
        return nullptr;
    };
    auto landings = [&] {
        // Each landing plays the finish shot (its hit effect's copy is used again by later ones).
        const auto& played = w.E().GetAudio().Played();
        auto it = played.find(game::sounds::kFinishShot);
        return it == played.end() ? size_t{0} : static_cast<size_t>(it->second);
    };
    std::vector<engine::Transform*> parts;
    for (auto* jump : w.E().FindObjectsOfType<game::ParabolicJump>()) parts.push_back(&jump->GetTransform());
    ASSERT_EQ(parts.size(), 64u);
    std::vector<engine::Transform*> taken;
    for (engine::Transform* part : parts) taken.push_back(holeOf(*part));
    EXPECT_EQ(landings(), 64u);

    w.Steps(240); // four seconds after the last landing
    std::set<engine::Transform*> distinct;
    for (size_t k = 0; k < parts.size(); ++k) {
        EXPECT_NE(taken[k], nullptr) << "part " << k << " is not on a landing spot";
        EXPECT_EQ(holeOf(*parts[k]), taken[k]) << "part " << k << " moved to another hole";
        distinct.insert(holeOf(*parts[k]));
    }
    EXPECT_EQ(distinct.size(), 64u) << "parts share holes";
    EXPECT_EQ(landings(), 64u) << "landed parts landed again";
}

TEST(Finish, CentringTriggerGlidesTheHeadToItsXAndGoes) {
    SnakeWorld w("centre");
    w.Load(
        {{{"name", "Centre"},
          {"position", {0.5f, 0, 3}},
          {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {8, 3, 0.6}}},
                                      {{"type", "MakePlayerMoveToCenter"}}})}}});
    w.Step();
    w.Player().canMove = true;
    w.Head().SetPosition(Vec3(-2, 0, 0));
    for (int i = 0; i < 120 && w.E().ActiveScene().FindByName("Centre"); ++i) w.Step(true, 0);
    EXPECT_EQ(w.E().ActiveScene().FindByName("Centre"), nullptr);
    w.Steps(60, false);
    EXPECT_FLOAT_EQ(w.Head().Position().x, 0.5f);
    EXPECT_TRUE(w.Player().isMovingForwardAutomatically);
    EXPECT_TRUE(w.Player().bodyPartsFollowRegardless);
}

TEST(Finish, AnimationPositionerCarriesTheHeadAndIsNotConsumed) {
    SnakeWorld w("pipe");
    w.Settings().SetInt("Length", 3);
    w.Load({Ground(-10, 60), {{"template", "PipeRide"}, {"name", "Pipe"}, {"position", {0, 0, 4}}}});
    w.Step();
    w.StartRun();
    engine::Transform& positioner = *w.Named("Pipe").GetTransform().Find("Positioner");
    bool carried = false;
    for (int i = 0; i < 400 && w.E().ActiveScene().FindByName("EndOfPipe"); ++i) {
        w.Step(true, 0);
        if (w.Head().Parent() == &positioner) carried = true;
    }
    EXPECT_TRUE(carried);
    EXPECT_EQ(w.E().ActiveScene().FindByName("EndOfPipe"), nullptr);
    EXPECT_EQ(w.Head().Parent(), nullptr);
    EXPECT_EQ(w.LogCount("SetPlayerFree"), 1u);
    EXPECT_TRUE(w.Player().canMoveHorizontally);
    w.Steps(120, true, 0);
    EXPECT_FALSE(w.Player().bodyPartsFollowRegardless); // cleared when MoveDown settles
    EXPECT_GT(w.Head().Position().z, 18.0f);
    EXPECT_NE(w.E().ActiveScene().FindByName("Pipe"), nullptr);
}
