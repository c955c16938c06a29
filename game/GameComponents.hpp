#pragma once
// Registers every component type of the game with the engine's registry, so
// scene files can name them.
namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry);

} // namespace game
