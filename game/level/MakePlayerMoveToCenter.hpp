#pragma once
// A trigger before the finish row: sends the player's head gliding to its x, the
// middle of the row, and goes.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class MakePlayerMoveToCenter : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
