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

} // namespace

WindowFrame WindowInput::Poll() {
    WindowFrame f;
    Uint64 now = SDL_GetPerformanceCounter();
    if (lastCounter_ != 0)
        f.dt =
            std::min(kMaxFrameTime, static_cast<float>(static_cast<double>(now - lastCounter_) /
                                                       static_cast<double>(SDL_GetPerformanceFrequency())));
    lastCounter_ = now;
    f.width = window_.DrawableWidth();
    f.height = window_.DrawableHeight();
    float points = static_cast<float>(std::max(1, window_.Width()));
    float pointsHigh = static_cast<float>(std::max(1, window_.Height()));
    float toPixelsX = static_cast<float>(f.width) / points,
          toPixelsY = static_cast<float>(f.height) / pointsHigh;
    // Window points (y down) to drawable pixels (y up).
    auto fromWindow = [&](float x, float y) { return Vec2(x * toPixelsX, (pointsHigh - y) * toPixelsY); };
    // Fingers come as shares of the window, y down.
    auto fromTouch = [&](const SDL_TouchFingerEvent& t) {
        return Vec2(t.x * static_cast<float>(f.width), (1 - t.y) * static_cast<float>(f.height));
    };
    bool pressed = false;
    float dx = 0; // share of the window's width

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            f.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) f.quit = true;
            // Minimised, or unmapped where there is no window manager to minimise it.
            if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) &&
                !away_) {
                away_ = true;
                f.event = AppLifecycle::Background;
            }
            if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                away_) {
                away_ = false;
                f.event = AppLifecycle::Foreground;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = pressed = true;
            pointer_ = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = false;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Only a held button steers: a move before a click, even in its frame, does not.
            if (mouseDown_) dx += static_cast<float>(e.motion.xrel) / points;
            pointer_ = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (fingerDown_) break; // the first finger steers; others are ignored
            fingerDown_ = pressed = true;
            finger_ = e.tfinger.fingerId;
            pointer_ = fromTouch(e.tfinger);
            break;
        case SDL_FINGERMOTION:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            dx += e.tfinger.dx; // already a share of the width
            pointer_ = fromTouch(e.tfinger);
            break;
        case SDL_FINGERUP:
            if (fingerDown_ && e.tfinger.fingerId == finger_) fingerDown_ = false;
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            for (auto [code, key] : kKeys)
                if (e.key.keysym.sym == code) f.input.keysDown.push_back(key);
            break;
        default:
            break;
        }
    }
    f.input.pointerHeld = mouseDown_ || fingerDown_ || pressed;
    f.input.mouseX = dx * kSensitivity;
    f.input.pointer = pointer_;
    return f;
}

} // namespace engine
