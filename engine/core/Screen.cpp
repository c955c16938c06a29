/*
 * Copies the screen the engine provides, or falls back to 1080 by 1920.
 */
#include "engine/core/Screen.hpp"

#include "engine/core/Engine.hpp"

namespace engine {

Screen Screen::Of(const Engine& engine) {
    const Screen* provided = engine.Service<Screen>();
    return provided ? *provided : Screen{};
}

} // namespace engine
