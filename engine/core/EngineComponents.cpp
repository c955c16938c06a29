#include "engine/core/EngineComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/LogMessage.hpp"
#include "engine/physics/Collider.hpp"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<LogMessage>("LogMessage").Op("Again", &LogMessage::Again);
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<PhysicsBody>("PhysicsBody");
}

} // namespace engine
