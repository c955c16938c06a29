/*
 * Passes its own world x to the HeadOfSnake of the player's head that enters, then destroys its
 * object, so it works once.
 */
#include "game/level/MakePlayerMoveToCenter.hpp"

#include "engine/core/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/HeadOfSnake.hpp"

namespace game {

const engine::AutoRegistration MakePlayerMoveToCenter::registration{
    [](engine::ComponentRegistry& r) { r.Register<MakePlayerMoveToCenter>("MakePlayerMoveToCenter"); }};

void MakePlayerMoveToCenter::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (auto* h = other.Object().GetComponent<HeadOfSnake>())
        h->StartMovingToCenter(GetTransform().Position().x);
    // Reached even when the head carries no HeadOfSnake; anything else entering leaves the trigger
    // in place.
    GetEngine().Destroy(Object());
}

} // namespace game
