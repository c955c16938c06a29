#pragma once
// The game-wide name fragments, tags and resource names by which contact
// handlers, ray tests and look-ups tell objects apart. Every name test of the
// game goes through here.
#include <string_view>

#include "engine/core/SceneObject.hpp"

namespace game::names {

// Name fragments (case-sensitive substring tests on an object's current name).
inline constexpr std::string_view kHead = "Head";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kEnemyHeadSuffix = "_Enemy";
inline constexpr std::string_view kEnemyPartSuffix = "EnemyPart";
inline constexpr std::string_view kObstacle = "Obstacle";
inline constexpr std::string_view kEndOfPipe = "EndOfPipe";
inline constexpr std::string_view kGround = "Ground";
inline constexpr std::string_view kWater = "Water";
inline constexpr std::string_view kBad = "Bad";
inline constexpr std::string_view kTarget = "Targ";
inline constexpr std::string_view kTutorialBoxSensor = "TutorialBoxSensor";

// Exact child and image names.
inline constexpr std::string_view kHoles = "Holes"; // followed by the piece's number
inline constexpr std::string_view kMultiplierText = "MultiplierText";
inline constexpr std::string_view kFinishLineGround = "FinishLineGround";
inline constexpr std::string_view kMakePlayerMoveToCenter = "MakePlayerMoveToCenter";
inline constexpr std::string_view kEatSnake = "EatSnake";
inline constexpr std::string_view kEatSphere = "EatSphere";
inline constexpr std::string_view kArrow = "Arrow";
inline constexpr std::string_view kDone = "Done";

// Tags.
inline constexpr std::string_view kCannotGoThrough = "CannotGoThrough";
inline constexpr std::string_view kUntagged = "Untagged";
inline constexpr std::string_view kFinishLine = "FinishLine";

// Component types added by their registered name, by a part the type's folder builds on.
inline constexpr std::string_view kLevelOutcome = "LevelOutcome";

// Resource templates loaded by name.
inline constexpr std::string_view kHitParticle = "HitParticle";
inline constexpr std::string_view kInvisibleObstacle = "InvisibleObstacle";
inline constexpr std::string_view kConfetti = "Confetti";

inline bool Contains(std::string_view name, std::string_view fragment) {
    return name.find(fragment) != std::string_view::npos;
}
inline bool NameHas(const engine::SceneObject& o, std::string_view fragment) {
    return o.NameContains(fragment);
}

// The player's head: a name with "Head" and without "Enemy".
inline bool IsPlayerHead(const engine::SceneObject& o) {
    return NameHas(o, kHead) && !NameHas(o, kEnemy);
}
inline bool IsEnemyHead(const engine::SceneObject& o) {
    return NameHas(o, kHead) && NameHas(o, kEnemy);
}

} // namespace game::names
