#include "engine/ui/WideLayout.hpp"

#include "engine/ui/RectLayout.hpp"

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
        upright_ = {layout.anchorMin, layout.anchorMax, layout.pivot, layout.anchoredPosition,
                    layout.sizeDelta};
        haveUpright_ = true;
    }
    if (wide == wide_) return;
    wide_ = wide;
    const Values v = wide ? Values{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta} : upright_;
    layout.anchorMin = v.anchorMin;
    layout.anchorMax = v.anchorMax;
    layout.pivot = v.pivot;
    layout.anchoredPosition = v.anchoredPosition;
    layout.sizeDelta = v.sizeDelta;
}

} // namespace engine
