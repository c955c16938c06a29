#pragma once
// A render material: what a mesh looks like. Materials are shared assets; a
// renderer that changes its own copies it first, so the asset stays as authored.
#include <memory>
#include <string>

#include "engine/core/Color.hpp"
#include "engine/core/Math.hpp"

namespace engine {

struct Material {
    std::string name;
    Color color = Color::White();
    std::string texture; // resource name of the texture, empty for none
    Vec2 tiling{1, 1};
    Vec2 offset{0, 0};
    bool transparent = false;
};

using MaterialRef = std::shared_ptr<Material>;

} // namespace engine
