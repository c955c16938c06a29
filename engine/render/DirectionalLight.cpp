/*
 * Registers DirectionalLight by name, so that a ComponentRegistry can know the type.
 */
#include "engine/render/DirectionalLight.hpp"

namespace engine {

const AutoRegistration DirectionalLight::registration{
    [](ComponentRegistry& r) { r.Register<DirectionalLight>("DirectionalLight"); }};

} // namespace engine
