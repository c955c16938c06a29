#include "game/GameComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry&) {}

} // namespace game
