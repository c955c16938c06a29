/*
 * Registers the loading scene's component by name; its behaviour is all inherited.
 */
#include "game/progress/LoadingController.hpp"

namespace game {

const engine::AutoRegistration LoadingController::registration{
    [](engine::ComponentRegistry& r) { r.Register<LoadingController>("LoadingController"); }};

} // namespace game
