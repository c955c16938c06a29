/*
 * Turns anchors, pivot and size into a transform position, and a live transform back into a screen
 * rectangle. Sizes are not stored: each query climbs the parents until it meets a canvas, an
 * object without a RectLayout or the root, so a parent's new size is seen at once. Positions are
 * stored, in the transform, so ApplyLayout has to run again after the anchors, the pivot or the
 * parent's rectangle change.
 */
#include "engine/ui/RectLayout.hpp"

#include <algorithm>

#include "engine/core/SceneObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Canvas.hpp"

namespace engine {

const AutoRegistration RectLayout::registration{
    [](ComponentRegistry& r) { r.Register<RectLayout>("RectLayout"); }};

void RectLayout::Fields(FieldVisitor& v) {
    v.Visit("anchorMin", anchorMin);
    v.Visit("anchorMax", anchorMax);
    v.Visit("pivot", pivot);
    v.Visit("anchoredPosition", anchoredPosition);
    v.Visit("sizeDelta", sizeDelta);
    v.Visit("drawOrder", drawOrder);
}

namespace {

Rect ParentRect(const RectLayout& layout) {
    const Transform* parent = layout.GetTransform().Parent();
    if (!parent) {
        Screen s = Screen::Of(layout.GetEngine());
        return {{0, 0}, {s.width, s.height}};
    }
    return RectLayout::LocalRectOf(parent->Object());
}

// The point of the parent's rectangle that anchoredPosition counts from.
Vec2 AnchorReference(const RectLayout& layout) {
    Rect parent = ParentRect(layout);
    // The pivot picks the point between the anchors: in a parent from 0 to 1000, anchors 0.2 and
    // 0.6 with pivot 0.5 give 400.
    return parent.min +
           parent.Size() * (layout.anchorMin + (layout.anchorMax - layout.anchorMin) * layout.pivot);
}

} // namespace

Rect RectLayout::LocalRectOf(const SceneObject& object) {
    if (const auto* canvas = object.GetComponent<Canvas>()) return {{0, 0}, canvas->Size()};
    // Size asks for the parent's rectangle, which comes back here one level up; this is the climb.
    if (const auto* layout = object.GetComponent<RectLayout>()) return layout->OwnRect(layout->Size());
    Screen s = Screen::Of(object.GetEngine());
    return {{0, 0}, {s.width, s.height}};
}

int RectLayout::DrawOrderOf(const SceneObject& object) {
    int order = 0;
    // Starting from 0, a negative drawOrder has no effect; a child of order 3 in a panel of order
    // 10 draws at 10.
    for (const Transform* t = &object.GetTransform(); t && !t->Object().GetComponent<Canvas>();
         t = t->Parent())
        if (const auto* layout = t->Object().GetComponent<RectLayout>())
            order = std::max(order, layout->drawOrder);
    return order;
}

Vec2 RectLayout::Size() const {
    return SizeIn(ParentRect(*this));
}

Vec2 RectLayout::AnchoredPosition() const {
    // Differs from the anchoredPosition field once code has moved the transform directly.
    return Vec2(GetTransform().LocalPosition()) - AnchorReference(*this);
}

void RectLayout::SetAnchoredPosition(Vec2 position) {
    anchoredPosition = position;
    ApplyLayout();
}

void RectLayout::ApplyLayout() {
    Vec2 p = AnchorReference(*this) + anchoredPosition;
    Transform& t = GetTransform();
    t.SetLocalPosition(Vec3(p, t.LocalPosition().z));
}

Rect RectLayout::ScreenRect() const {
    return ScreenRectIn(ParentRect(*this));
}

Rect RectLayout::ScreenRectIn(const Rect& parent) const {
    const Transform& t = GetTransform();
    Vec2 scale = Vec2(t.LossyScale());
    Vec2 size = SizeIn(parent) * scale;
    // Position is the pivot's place on screen: at x = 300 with pivot 0.5, width 100 and scale 2,
    // the rectangle runs from 200 to 400.
    Vec2 min = Vec2(t.Position()) - pivot * size;
    return {min, min + size};
}

} // namespace engine
