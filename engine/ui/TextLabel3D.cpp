/*
 * Registers TextLabel3D under its name, for components looked up by name.
 */
#include "engine/ui/TextLabel3D.hpp"

namespace engine {

const AutoRegistration TextLabel3D::registration{
    [](ComponentRegistry& r) { r.Register<TextLabel3D>("TextLabel3D"); }};

} // namespace engine
