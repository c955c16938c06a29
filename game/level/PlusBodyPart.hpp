#pragma once
// A pickup: the player's head takes it for one more segment and a floating text.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class PlusBodyPart : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
