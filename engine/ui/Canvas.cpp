/*
 * Fits a tree of RectLayouts to the screen. Relayout puts the canvas at the safe area's corner
 * with ScaleFactor as its scale, and each layout below then writes its own position. They measure
 * against Size, the safe area divided by that same factor, so scaling brings them back to real
 * pixels. Nothing here watches the screen: after a change of its size, Relayout has to be called
 * again.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ComponentList.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/WideLayout.hpp"

namespace engine {

const AutoRegistration Canvas::registration{[](ComponentRegistry& r) { r.Register<Canvas>("Canvas"); }};

void Canvas::Fields(FieldVisitor& v) {
    v.Visit("referenceResolution", referenceResolution);
    v.Visit("screenMatchMode", screenMatchMode);
    v.Visit("matchWidthOrHeight", matchWidthOrHeight);
    v.Visit("sortingOrder", sortingOrder);
}

void Canvas::OnCreate() {
    Relayout();
}

void Canvas::OnEnable() {
    JoinList(*this);
}

void Canvas::OnDisable() {
    LeaveList(*this);
}

float Canvas::ScaleFactor() const {
    Screen s = Screen::Of(GetEngine());
    // Keeps zero out of the divisions and the logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.SafeWidth() <= 0 || s.SafeHeight() <= 0)
        return 1;
    float w = s.SafeWidth() / referenceResolution.x, h = s.SafeHeight() / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(w, h);
    // Blended in log space, so halving one side and doubling the other at 0.5 gives 1.
    float lw = std::log2(w), lh = std::log2(h);
    // With w = 1, h = 4 and a match of 0.5, the logs 0 and 2 blend to 1, giving a scale of 2.
    return std::exp2(lw + (lh - lw) * Clamp01(matchWidthOrHeight));
}

Vec2 Canvas::Size() const {
    Screen s = Screen::Of(GetEngine());
    return Vec2(s.SafeWidth(), s.SafeHeight()) / ScaleFactor();
}

void Canvas::Relayout() {
    Transform& t = GetTransform();
    float k = ScaleFactor();
    Screen s = Screen::Of(GetEngine());
    t.SetPosition(Vec3(s.safe.left, s.safe.bottom, 0));
    t.SetLocalScale(Vec3(k, k, 1));
    for (RectLayout* layout : Object().GetComponentsInChildren<RectLayout>(true)) {
        // A RectLayout on the canvas itself would overwrite the position just set.
        if (&layout->Object() == &Object()) continue;
        // The choice comes before ApplyLayout, which reads the chosen values; a child's position
        // also depends on its parent's, so parents need to come first in this list.
        if (auto* wide = layout->GetComponent<WideLayout>()) wide->Choose(*layout, s.width > s.height);
        layout->ApplyLayout();
    }
}

} // namespace engine
