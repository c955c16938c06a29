/*
 * Hides its own mesh on creation, then clears canMove on the HeadOfSnake of an enemy head that
 * enters the trigger; other objects are ignored.
 */
#include "game/snake/TransparentSensorEnemyStop.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/HeadOfSnake.hpp"

namespace game {

const engine::AutoRegistration TransparentSensorEnemyStop::registration{[](engine::ComponentRegistry& r) {
    r.Register<TransparentSensorEnemyStop>("TransparentSensorEnemyStop");
}};

void TransparentSensorEnemyStop::OnCreate() {
    if (auto* r = GetComponent<engine::MeshRenderer>()) r->SetEnabled(false);
}

void TransparentSensorEnemyStop::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsEnemyHead(other.Object())) return;
    // An enemy head object without a HeadOfSnake component is left alone.
    if (auto* h = other.Object().GetComponent<HeadOfSnake>()) h->canMove = false;
}

} // namespace game
