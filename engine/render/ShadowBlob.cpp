/*
 * Registers the component under the name "ShadowBlob" during static initialisation.
 */
#include "engine/render/ShadowBlob.hpp"

namespace engine {

const AutoRegistration ShadowBlob::registration{
    [](ComponentRegistry& r) { r.Register<ShadowBlob>("ShadowBlob"); }};

} // namespace engine
