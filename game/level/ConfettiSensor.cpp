/*
 * Starts the particle system beside this component when the player's head enters the trigger;
 * other colliders are ignored.
 */
#include "game/level/ConfettiSensor.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "game/shared/Names.hpp"

namespace game {

const engine::AutoRegistration ConfettiSensor::registration{
    [](engine::ComponentRegistry& r) { r.Register<ConfettiSensor>("ConfettiSensor"); }};

void ConfettiSensor::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    // Switching the box off is what makes this fire once; with no BoxCollider found, each head
    // entry calls Play again.
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    if (auto* ps = GetComponent<engine::ParticleSystem>()) ps->Play();
}

} // namespace game
