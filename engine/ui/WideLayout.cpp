/*
 * Swaps a RectLayout's values when the screen's orientation changes; it leaves the transform
 * alone, so ApplyLayout has to follow.
 */
#include "engine/ui/WideLayout.hpp"

namespace engine {

const AutoRegistration WideLayout::registration{
    [](ComponentRegistry& r) { r.Register<WideLayout>("WideLayout"); }};

void WideLayout::Fields(FieldVisitor& v) {
    v.Visit("anchorMin", anchorMin);
    v.Visit("anchorMax", anchorMax);
    v.Visit("pivot", pivot);
    v.Visit("anchoredPosition", anchoredPosition);
    v.Visit("sizeDelta", sizeDelta);
}

void WideLayout::Choose(RectLayout& layout, bool wide) {
    if (!haveUpright_) {
        // Saved before the first swap, or the wide values would be kept as the upright ones.
        upright_ = layout.GetPlacement();
        haveUpright_ = true;
    }
    // With no turn, values that code has set on the layout since survive.
    if (wide == wide_) return;
    wide_ = wide;
    layout.SetPlacement(wide ? RectLayout::Placement{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}
                             : upright_);
}

} // namespace engine
