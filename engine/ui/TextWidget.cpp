/*
 * Registers TextWidget under its name, for components looked up by name.
 */
#include "engine/ui/TextWidget.hpp"

namespace engine {

const AutoRegistration TextWidget::registration{
    [](ComponentRegistry& r) { r.Register<TextWidget>("TextWidget"); }};

} // namespace engine
