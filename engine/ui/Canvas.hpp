#pragma once
// The root of a screen-space UI tree. Its children are laid out in reference
// pixels of a portrait reference screen and scaled to the real screen's safe
// area; the canvas sits at that area's bottom left corner, and its descendants'
// world positions are screen pixels.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"

namespace engine {

// How the canvas turns the screen's size into its scale.
enum class ScreenMatchMode {
    MatchWidthOrHeight, // blends the width and height ratios by matchWidthOrHeight
    Expand              // the smaller ratio: the whole reference rectangle is on screen, whatever its shape
};

class Canvas final : public Component {
public:
    static const AutoRegistration registration;
    Vec2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0; // 0 scales by the width ratio, 1 by the height ratio, between blends
    int sortingOrder = 0;         // canvases draw in rising order

    void Fields(FieldVisitor& v) override;
    // Places and scales itself and lays out every element below it from their authored values.
    void OnCreate() override;
    // In the frame builder's list while enabled on an active object.
    void OnEnable() override;
    void OnDisable() override;

    // Screen pixels per reference pixel.
    float ScaleFactor() const;
    // The screen's safe area in the canvas's own units (reference pixels).
    Vec2 Size() const;
    // Places the canvas on the screen and writes each element's authored anchoredPosition to its
    // transform, inactive ones included, with an element's WideLayout values on a wide screen.
    void Relayout();
};

} // namespace engine
