/*
 * Turns the trigger contacts of a body segment into cuts. An obstacle cuts a snake that is not an
 * enemy at the touched part; the player's head bites an enemy part, shortens that snake from there
 * and grows its own. Both go through ShrinkFromHere, which works on the controller while there is
 * one and on the shared remains afterwards.
 */
#include "game/snake/BodyPart.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/TemplatePool.hpp"
#include "engine/physics/Collider.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

namespace {

void HitEffect(engine::Engine& e, engine::Vec3 at) {
    e.Pool().Spawn(e.GetResources().Load(names::kHitParticle), at, engine::IdentityQuat(), 2.5f);
}

} // namespace

const engine::AutoRegistration BodyPart::registration{
    [](engine::ComponentRegistry& r) { r.Register<BodyPart>("BodyPart"); }};

void BodyPart::Fields(engine::FieldVisitor& v) {
    v.Visit("snakeController", snakeController);
}

void BodyPart::ShrinkFromHere() {
    if (snakeController)
        snakeController->Shrink(&Object());
    else if (remains)
        SnakeController::Shrink(GetEngine(), *remains, Object());
}

void BodyPart::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& self = Object();
    engine::SceneObject& them = other.Object();
    engine::Engine& e = GetEngine();
    if (names::NameHas(them, names::kObstacle) && !names::NameHas(self, names::kEnemy)) {
        HitEffect(e, other.ClosestPoint(GetTransform().Position()));
        GetAudio().Play(sounds::kObstacleCut);
        ShrinkFromHere();
        return;
    }
    // An enemy part tagged CannotGoThrough is left whole by the player's head.
    if (names::IsPlayerHead(them) && names::NameHas(self, names::kEnemy) &&
        !self.CompareTag(names::kCannotGoThrough)) {
        HitEffect(e, other.ClosestPoint(GetTransform().Position()));
        ShrinkFromHere();
        GetAudio().Play(sounds::kEatPart);
        auto* eater = them.GetComponent<HeadOfSnake>();
        // An eater without a controller still cuts the enemy and removes the part, but nothing
        // grows.
        if (eater && eater->snakeController) eater->snakeController->Grow();
        self.SetActive(false);
    }
}

} // namespace game
