#pragma once
// A component that knows the box its object takes up in its own space (a mesh
// renderer); a collider added at run time fits itself to it.
#include <optional>

#include "engine/core/Math.hpp"

namespace engine {

class SceneObject;

// Centre and size of a box in an object's own space.
struct LocalBounds {
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
};

class BoundsProvider {
public:
    virtual LocalBounds Bounds() const = 0;

    // The bounds of the object's first live component that provides them; nothing when none does.
    static std::optional<LocalBounds> Of(const SceneObject& object);

protected:
    ~BoundsProvider() = default;
};

} // namespace engine
