#pragma once
// Reads a window's events into one frame of input: the left mouse button or a
// finger held is the pointer held (a tap shorter than a frame still shows for
// one frame); horizontal movement while it is held, as a share of the window's
// width, times kSensitivity, is the axis "Mouse X"; keys R, M, Escape, Space and
// Return; the real frame time, limited to 0.1 s; the window going to the
// background (minimised or hidden) and back. The browser build's (web/WindowInput.cpp) reads the page's
// canvas the same way: the first finger or the left button, the page hidden and shown.
#include "engine/core/AppLifecycle.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Screen.hpp"

namespace engine {

class GlWindow;

struct WindowFrame {
    FrameInput input; // pointer in drawable pixels, origin bottom left
    float dt = 1.0f / 60.0f;
    int width = 0; // drawable pixels
    int height = 0;
    Screen::Insets safe; // drawable pixels a notch or a home indicator take; none on a desktop
    AppLifecycle event = AppLifecycle::None;
    bool quit = false; // the window was closed
};

class WindowInput {
public:
    // "Mouse X" for a drag across the whole width; a quarter of the width dragged over about a
    // second moves the snake (axis × 1/60 × 4) about three units, at any frame rate.
    static constexpr float kSensitivity = 180.0f;
    static constexpr float kMaxFrameTime = 0.1f;

    explicit WindowInput(GlWindow& window) : window_(window) {}

    // Takes the events since the last call.
    WindowFrame Poll();

private:
    GlWindow& window_;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    long long finger_ = 0;
    bool away_ = false; // minimised or hidden
    Vec2 pointer_{0, 0};
    unsigned long long lastCounter_ = 0;
};

} // namespace engine
