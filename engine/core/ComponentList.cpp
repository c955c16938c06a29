/*
 * Reaches a component's per-type lists through the engine it belongs to.
 */
#include "engine/core/ComponentList.hpp"

#include "engine/core/Engine.hpp"

namespace engine {

ComponentLists& ListsOf(const Component& c) {
    return c.GetEngine().Lists();
}

} // namespace engine
