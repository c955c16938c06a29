#include "engine/ui/ButtonPress.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectLayout.hpp"

namespace engine {

ButtonPress::ButtonPress(Button& button, Vec2 point)
    : button_(&button), landed_(point), slop_(kSlop), surface_(button.operation.empty()) {
    if (const Canvas* canvas = button.Object().GetComponentInParent<Canvas>())
        slop_ = kSlop * canvas->ScaleFactor();
}

bool ButtonPress::Hold(Vec2 point) {
    if (!dragged_ && !surface_ && glm::distance(point, landed_) > slop_) dragged_ = true;
    return !dragged_;
}

bool ButtonPress::Release(Vec2 point) {
    if (!Hold(point) || !button_) return false;
    const auto* layout = button_->GetComponent<RectLayout>();
    if (!layout || !layout->ScreenRect().Contains(point)) return false;
    return button_->Press();
}

} // namespace engine
