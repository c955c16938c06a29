#pragma once
// A trigger of a pipe ride: the player's head passing it glides onto it, the pose
// the ride's animation starts from.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class SnakeAnimPositioner : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
