/*
 * Tells a tap from a drag: the slop and the surface test are settled once at landing, Hold latches
 * the drag, and Release presses only when no drag or cancel came first.
 */
#include "engine/ui/ButtonPress.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectLayout.hpp"

namespace engine {

ButtonPress::ButtonPress(Button& button, Vec2 point)
    : button_(&button), landed_(point), slop_(kSlop),
      onSurface_(button.IsSurface() || Button::SurfaceAt(button.GetEngine(), point)) {
    if (const Canvas* canvas = button.Object().GetComponentInParent<Canvas>())
        slop_ = kSlop * canvas->ScaleFactor();
}

bool ButtonPress::Hold(Vec2 point) {
    if (glm::distance(point, landed_) > slop_) dragged_ = true;
    return !dragged_ || onSurface_;
}

bool ButtonPress::Release(Vec2 point) {
    // The lift counts as a move too, so a jump past the slop since the last Hold presses nothing.
    Hold(point);
    if (dragged_ || cancelled_ || !button_) return false;
    const auto* layout = button_->GetComponent<RectLayout>();
    if (!layout || !layout->ScreenRect().Contains(point)) return false;
    return button_->Press();
}

} // namespace engine
