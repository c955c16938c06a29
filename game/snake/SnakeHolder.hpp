#pragma once
// Releases the player's head from a carrier; bound in levels to a clip event or a control.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class SnakeHolder : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void SetPlayerFree();
};

} // namespace game
