/*
 * Registers a component whose one bound operation, SetPlayerFree, hands this component's engine to
 * SnakeController's static overload of that name.
 */
#include "game/snake/SnakeHolder.hpp"

#include "game/snake/SnakeController.hpp"

namespace game {

const engine::AutoRegistration SnakeHolder::registration{[](engine::ComponentRegistry& r) {
    r.Register<SnakeHolder>("SnakeHolder").Op("SetPlayerFree", &SnakeHolder::SetPlayerFree);
}};

void SnakeHolder::SetPlayerFree() {
    SnakeController::SetPlayerFree(GetEngine());
}

} // namespace game
