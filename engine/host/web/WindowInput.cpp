// The browser's WindowInput: the events the canvas and the page queued, read into
// one frame the way the desktop reads SDL's: the left button or the first finger,
// whichever is down first, steers, movement as a share of the canvas's width; the
// page hidden and shown are the trips to the background and back.
#include "engine/host/WindowInput.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/host/web/BrowserWindow.hpp"

namespace engine {

namespace {

constexpr std::pair<std::string_view, Key> kKeys[] = {
    {"r", Key::R},           {"R", Key::R},     {"m", Key::M},         {"M", Key::M},
    {"Escape", Key::Escape}, {" ", Key::Space}, {"Enter", Key::Return}};

} // namespace

WindowFrame WindowInput::Poll() {
    GlWindow::Impl& w = *window_.impl_;
    w.Fit();
    WindowFrame f;
    // Microseconds, in the counter the desktop keeps its performance counter in.
    const auto now = static_cast<unsigned long long>(emscripten_get_now() * 1000.0);
    if (lastCounter_ != 0)
        f.dt = std::min(kMaxFrameTime, static_cast<float>(static_cast<double>(now - lastCounter_) / 1e6));
    lastCounter_ = now;
    f.width = w.width;
    f.height = w.height;
    const float cssW = static_cast<float>(w.cssWidth), cssH = static_cast<float>(w.cssHeight);
    // CSS pixels (y down) to drawable pixels (y up).
    auto toPixels = [&](float x, float y) {
        return Vec2(x / cssW * static_cast<float>(f.width), (cssH - y) / cssH * static_cast<float>(f.height));
    };
    bool pressed = false;
    float dx = 0; // share of the canvas's width
    using K = BrowserEvent::Kind;
    for (const BrowserEvent& e : w.events) {
        const Vec2 at = toPixels(e.x, e.y);
        switch (e.kind) {
        // Movement is measured from the pointer's last place, so a finger down owns it: a mouse moved
        // meanwhile (a laptop with a touch screen) would jerk the snake to where the mouse is.
        case K::MouseDown:
            if (fingerDown_) break;
            mouseDown_ = pressed = true;
            pointer_ = at;
            break;
        case K::MouseUp:
            mouseDown_ = false;
            break;
        case K::MouseMove:
            if (fingerDown_) break;
            // Only a held button steers: a move before a click, even in its frame, does not.
            if (mouseDown_) dx += (at.x - pointer_.x) / static_cast<float>(f.width);
            pointer_ = at;
            break;
        case K::TouchDown:
            // The first finger steers; others are ignored, and so is any while the mouse's button is held.
            if (fingerDown_ || mouseDown_) break;
            fingerDown_ = pressed = true;
            finger_ = e.id;
            pointer_ = at;
            break;
        case K::TouchMove:
            if (!fingerDown_ || e.id != finger_) break;
            dx += (at.x - pointer_.x) / static_cast<float>(f.width);
            pointer_ = at;
            break;
        case K::TouchUp:
            if (fingerDown_ && e.id == finger_) fingerDown_ = false;
            break;
        case K::Key:
            for (auto [name, key] : kKeys)
                if (e.key == name) f.input.keysDown.push_back(key);
            break;
        case K::Hidden:
            if (away_) break;
            away_ = true;
            f.event = AppLifecycle::Background;
            break;
        case K::Shown:
            if (!away_) break;
            away_ = false;
            f.event = AppLifecycle::Foreground;
            break;
        }
    }
    w.events.clear();
    f.input.pointerHeld = mouseDown_ || fingerDown_ || pressed;
    f.input.mouseX = dx * kSensitivity;
    f.input.pointer = pointer_;
    return f;
}

} // namespace engine
