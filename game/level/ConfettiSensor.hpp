#pragma once
// A trigger of the finish: the player's head passing it fires its confetti, once.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class ConfettiSensor : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
