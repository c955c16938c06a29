/*
 * Hands its own transform to the HeadOfSnake of the player's head that enters; the trigger is not
 * used up, so a later entry does the same again.
 */
#include "game/level/SnakeAnimPositioner.hpp"

#include "engine/physics/Collider.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/HeadOfSnake.hpp"

namespace game {

const engine::AutoRegistration SnakeAnimPositioner::registration{
    [](engine::ComponentRegistry& r) { r.Register<SnakeAnimPositioner>("SnakeAnimPositioner").Listed(); }};

void SnakeAnimPositioner::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (auto* h = other.Object().GetComponent<HeadOfSnake>()) h->MoveToAnimPositioner(&GetTransform());
}

} // namespace game
