/*
 * Registers ImageWidget under its name, for components looked up by name.
 */
#include "engine/ui/ImageWidget.hpp"

namespace engine {

const AutoRegistration ImageWidget::registration{
    [](ComponentRegistry& r) { r.Register<ImageWidget>("ImageWidget"); }};

} // namespace engine
