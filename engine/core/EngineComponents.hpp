#pragma once
// The engine's own component types, registered in every engine's registry.
namespace engine {

class ComponentRegistry;
void RegisterEngineComponents(ComponentRegistry& registry);

} // namespace engine
