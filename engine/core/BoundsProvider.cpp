/*
 * Looks up an object's bounds through the interface, so callers need not know the component's
 * type.
 */
#include "engine/core/BoundsProvider.hpp"

#include "engine/core/SceneObject.hpp"

namespace engine {

std::optional<LocalBounds> BoundsProvider::Of(const SceneObject& object) {
    if (const auto* p = object.GetComponent<BoundsProvider>()) return p->Bounds();
    return std::nullopt;
}

} // namespace engine
