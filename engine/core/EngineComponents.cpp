#include "engine/core/EngineComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/LogMessage.hpp"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<LogMessage>("LogMessage").Op("Again", &LogMessage::Again);
}

} // namespace engine
