/*
 * Adds one segment to the snake whose head enters, with a floating text, a sound and a particle
 * effect. A taker is known by its HeadOfSnake component, and enemy heads are then turned away by
 * name. The pickup vanishes at once, but its object is destroyed later.
 */
#include "game/level/PlusBodyPart.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/TemplatePool.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/level/PlusTextsManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

const engine::AutoRegistration PlusBodyPart::registration{
    [](engine::ComponentRegistry& r) { r.Register<PlusBodyPart>("PlusBodyPart").Listed(); }};

void PlusBodyPart::OnTriggerEnter(engine::Collider& other) {
    auto* taker = other.Object().GetComponent<HeadOfSnake>();
    if (!taker || names::NameHas(other.Object(), names::kEnemy)) return;
    engine::Engine& e = GetEngine();
    const engine::Vec3 at = GetTransform().Position();
    if (links::PlusTexts) links::PlusTexts->ActivatePlusText(at);
    GetAudio().Play(sounds::kPickup);
    if (auto* mesh = GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
    // With the collider off, the pickup cannot be taken again in the 2.2 s its object still lives.
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
    e.Pool().Spawn(e.GetResources().Load(names::kHitParticle), at, engine::IdentityQuat(), 2.0f);
    // Grows the snake this head belongs to, through the head's own controller.
    if (taker->snakeController) taker->snakeController->Grow();
    e.Destroy(Object(), 2.2f);
}

} // namespace game
