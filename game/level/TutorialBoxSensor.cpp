/*
 * Turns its mesh off on creation, then passes its hint type and duration to the box in
 * links::Tutorial when the player's head enters.
 */
#include "game/level/TutorialBoxSensor.hpp"

#include "engine/core/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"

namespace game {

const engine::AutoRegistration TutorialBoxSensor::registration{
    [](engine::ComponentRegistry& r) { r.Register<TutorialBoxSensor>("TutorialBoxSensor"); }};

void TutorialBoxSensor::OnCreate() {
    if (auto* r = GetComponent<engine::MeshRenderer>()) r->SetEnabled(false);
}

void TutorialBoxSensor::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (links::Tutorial) links::Tutorial->ShowTutorialBox(typeOfTutorialToShow, tutorialShowDuration);
    // One entry uses the sensor up, even with no hint box present. The hide is scheduled on the
    // box, so it does not depend on this object.
    GetEngine().Destroy(Object());
}

} // namespace game
