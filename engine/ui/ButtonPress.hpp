#pragma once
// One press of the pointer that landed on a button, followed as a phone's
// buttons do: the button holds it while the pointer stays within a slop of where
// it landed and is pressed when the pointer lifts inside it; a pointer that moves
// past the slop turns the press into a drag, which presses nothing and goes to the
// game. A press on a surface (a button bound to no operation, or marked one), or on
// a button that sits on one, is kept from the game whatever the pointer does:
// nothing behind a panel is ever dragged.
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"

namespace engine {

class Button;

class ButtonPress {
public:
    // In reference pixels of the button's canvas, so it is the same share of the layout on every
    // screen: about 3 mm on a phone, well above the pixel or two a resting finger shakes.
    static constexpr float kSlop = 48.0f;

    // Follows a press that landed at point (screen pixels) on button.
    ButtonPress(Button& button, Vec2 point);

    // The pointer, still held, is at point. False once the press has become a drag the game may have;
    // it stays one.
    bool Hold(Vec2 point);
    // The pointer lifted at point: presses the button when the press never became a drag and point is
    // inside it. True when the bound operation was called.
    bool Release(Vec2 point);
    // The press was taken away without a lift (FrameInput::pointerCancelled): it presses nothing.
    void Cancel() { cancelled_ = true; }

private:
    Ref<Button> button_;
    Vec2 landed_;
    float slop_;
    bool onSurface_;
    bool dragged_ = false;
    bool cancelled_ = false;
};

} // namespace engine
