#pragma once
// Where a screen-space element sits in its parent's rectangle: anchors and a
// pivot as fractions of the rectangles, sizes and offsets in the parent's units
// (reference pixels under a canvas). The transform holds the live position: a
// UI object's world position is its pivot in screen pixels, so code may move it
// there directly. The canvas writes the authored anchoredPosition to the
// transform when it is created; SetAnchoredPosition does so at any time.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"

namespace engine {

// An axis-aligned rectangle, min at the bottom left.
struct Rect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectLayout final : public Component {
public:
    static const AutoRegistration registration;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0}; // of the pivot from the anchors' reference point, as authored
    Vec2 sizeDelta{100, 100};    // size beyond the part of the parent's size that the anchors span
    // Above the order it sits in (its parent's), the element and what is below it draw after the rest of
    // its canvas, in rising order, and take presses over it: a panel stays on top of whatever a scene
    // adds to the screen after it.
    int drawOrder = 0;

    void Fields(FieldVisitor& v) override;

    // The authored values that place the element, taken or given as one.
    struct Placement {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    Placement GetPlacement() const { return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}; }
    void SetPlacement(const Placement& p) {
        anchorMin = p.anchorMin;
        anchorMax = p.anchorMax;
        pivot = p.pivot;
        anchoredPosition = p.anchoredPosition;
        sizeDelta = p.sizeDelta;
    }

    // Width and height in the object's own units.
    Vec2 Size() const;
    // The same inside a parent rectangle already known (LocalRectOf the parent), for a walk down a tree.
    Vec2 SizeIn(const Rect& parent) const { return parent.Size() * (anchorMax - anchorMin) + sizeDelta; }
    // The pivot's offset from the anchors, read from the transform.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    // Writes anchoredPosition to the transform's local x and y (z stays).
    void ApplyLayout();

    // The rectangle on screen in screen pixels; rotation is not taken into account.
    Rect ScreenRect() const;
    Rect ScreenRectIn(const Rect& parent) const;
    // The rectangle of its own space that children anchor to, at a size SizeIn gave.
    Rect OwnRect(Vec2 size) const {
        Vec2 min = -pivot * size;
        return {min, min + size};
    }

    // The rectangle of an object's own space that children anchor to: its RectLayout's, a canvas's
    // (the whole screen) or, for any other object, the screen.
    static Rect LocalRectOf(const SceneObject& object);
    // The order an object draws at within its canvas: the highest drawOrder on its way up to the canvas.
    static int DrawOrderOf(const SceneObject& object);
};

} // namespace engine
