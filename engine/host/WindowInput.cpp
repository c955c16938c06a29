#include "engine/host/WindowInput.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>

#include "engine/host/GlWindow.hpp"

namespace engine {

namespace {

constexpr std::pair<SDL_Keycode, Key> kKeys[] = {{SDLK_r, Key::R},
                                                 {SDLK_m, Key::M},
                                                 {SDLK_ESCAPE, Key::Escape},
                                                 {SDLK_SPACE, Key::Space},
                                                 {SDLK_RETURN, Key::Return}};

// The real time since the last frame, at most kMaxFrameTime; the first frame keeps its default.
float FrameTime(unsigned long long& lastCounter, float first) {
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = lastCounter == 0
                         ? first
                         : std::min(WindowInput::kMaxFrameTime,
                                    static_cast<float>(static_cast<double>(now - lastCounter) /
                                                       static_cast<double>(SDL_GetPerformanceFrequency())));
    lastCounter = now;
    return dt;
}

// From where events say they are to drawable pixels, origin bottom left.
struct ToPixels {
    ToPixels(const GlWindow& window, int width, int height)
        : points(static_cast<float>(std::max(1, window.Width()))),
          pointsHigh(static_cast<float>(std::max(1, window.Height()))), width(static_cast<float>(width)),
          height(static_cast<float>(height)), perPointX(this->width / points),
          perPointY(this->height / pointsHigh) {}

    // Window points, y down.
    Vec2 FromWindow(Sint32 x, Sint32 y) const {
        return Vec2(static_cast<float>(x) * perPointX, (pointsHigh - static_cast<float>(y)) * perPointY);
    }
    // Fingers come as shares of the window, y down.
    Vec2 FromTouch(const SDL_TouchFingerEvent& t) const { return Vec2(t.x * width, (1 - t.y) * height); }

    float points, pointsHigh; // the window's size in points, at least 1
    float width, height;      // drawable pixels
    float perPointX, perPointY;
};

// One Poll's pass over the events: it moves the input's state from frame to frame (held, which finger,
// away, where the pointer is) and gathers the frame's own.
struct EventReader {
    bool& mouseDown;
    bool& fingerDown;
    long long& finger;
    bool& away;
    Vec2& pointer;
    const ToPixels& to;
    WindowFrame& frame;
    bool pressed = false; // a press began this frame: a tap shorter than a frame still shows for one
    bool lifted = false;  // the steering press lifted this frame
    bool cancelled = false;
    float dx = 0; // share of the window's width dragged

    void Read(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            frame.quit = true;
            break;
        case SDL_WINDOWEVENT:
            WindowEvent(e.window.event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            MouseButton(e.button);
            break;
        case SDL_MOUSEMOTION:
            MouseMotion(e.motion);
            break;
        case SDL_FINGERDOWN:
            FingerDown(e.tfinger);
            break;
        case SDL_FINGERMOTION:
            FingerMotion(e.tfinger);
            break;
        case SDL_FINGERUP:
            FingerUp(e.tfinger);
            break;
        case SDL_KEYDOWN:
            KeyDown(e.key);
            break;
        default:
            break;
        }
    }

    void WindowEvent(Uint8 event) {
        if (event == SDL_WINDOWEVENT_CLOSE) frame.quit = true;
        // The window losing focus mid-press: SDL lifts the button it saw held (the release it will no
        // longer see), just before. That press was not a tap.
        if (event == SDL_WINDOWEVENT_FOCUS_LOST || event == SDL_WINDOWEVENT_MINIMIZED ||
            event == SDL_WINDOWEVENT_HIDDEN)
            Cancel();
        // Minimised, or unmapped where there is no window manager to minimise it.
        if ((event == SDL_WINDOWEVENT_MINIMIZED || event == SDL_WINDOWEVENT_HIDDEN) && !away) {
            away = true;
            frame.event = AppLifecycle::Background;
        }
        if ((event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_SHOWN) && away) {
            away = false;
            frame.event = AppLifecycle::Foreground;
        }
    }

    // The left button only; the mouse events SDL makes of a finger are left to the finger's own.
    void MouseButton(const SDL_MouseButtonEvent& b) {
        if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
        lifted = lifted || (mouseDown && b.type == SDL_MOUSEBUTTONUP);
        mouseDown = b.type == SDL_MOUSEBUTTONDOWN;
        if (!mouseDown) return;
        pressed = true;
        pointer = to.FromWindow(b.x, b.y);
    }

    void MouseMotion(const SDL_MouseMotionEvent& m) {
        if (m.which == SDL_TOUCH_MOUSEID) return;
        // Only a held button steers: a move before a click, even in its frame, does not.
        if (mouseDown) dx += static_cast<float>(m.xrel) / to.points;
        pointer = to.FromWindow(m.x, m.y);
    }

    void FingerDown(const SDL_TouchFingerEvent& t) {
        if (fingerDown) return; // the first finger steers; others are ignored
        fingerDown = pressed = true;
        finger = t.fingerId;
        pointer = to.FromTouch(t);
    }

    void FingerMotion(const SDL_TouchFingerEvent& t) {
        if (!fingerDown || t.fingerId != finger) return;
        dx += t.dx; // already a share of the width
        pointer = to.FromTouch(t);
    }

    void FingerUp(const SDL_TouchFingerEvent& t) {
        if (!fingerDown || t.fingerId != finger) return;
        fingerDown = false;
        lifted = true;
    }

    // Whatever was held, or lifted or pressed in this frame, ends pressing nothing.
    void Cancel() {
        if (!(mouseDown || fingerDown || pressed || lifted)) return;
        mouseDown = fingerDown = pressed = lifted = false;
        cancelled = true;
    }

    void KeyDown(const SDL_KeyboardEvent& k) {
        if (k.repeat) return;
        for (auto [code, key] : kKeys)
            if (k.keysym.sym == code) frame.input.keysDown.push_back(key);
    }
};

} // namespace

WindowFrame WindowInput::Poll() {
    WindowFrame f;
    f.dt = FrameTime(lastCounter_, f.dt);
    f.width = window_.DrawableWidth();
    f.height = window_.DrawableHeight();
    const ToPixels to(window_, f.width, f.height);
    EventReader events{mouseDown_, fingerDown_, finger_, away_, pointer_, to, f};
    for (SDL_Event e; SDL_PollEvent(&e);) events.Read(e);
    f.input.pointerHeld = mouseDown_ || fingerDown_ || events.pressed;
    f.input.pointerCancelled = events.cancelled;
    f.input.mouseX = events.dx * kSensitivity;
    f.input.pointer = pointer_;
    return f;
}

} // namespace engine
