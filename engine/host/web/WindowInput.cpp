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

// The pointer as it goes on from frame to frame: WindowInput's own fields, seen by the steps below.
struct Pointer {
    bool& mouseDown;
    bool& fingerDown;
    long long& finger;
    Vec2& at; // drawable pixels, where movement is measured from
    bool& away;
};

// The frame's size and time: microseconds, in the counter the desktop keeps its performance counter in.
WindowFrame StartFrame(const GlWindow::Impl& w, unsigned long long& lastCounter) {
    WindowFrame f;
    const auto now = static_cast<unsigned long long>(emscripten_get_now() * 1000.0);
    if (lastCounter != 0)
        f.dt = std::min(WindowInput::kMaxFrameTime,
                        static_cast<float>(static_cast<double>(now - lastCounter) / 1e6));
    lastCounter = now;
    f.width = w.width;
    f.height = w.height;
    const auto x = static_cast<float>(w.width / w.cssWidth), y = static_cast<float>(w.height / w.cssHeight);
    f.safe = {w.safeCss.left * x, w.safeCss.right * x, w.safeCss.top * y, w.safeCss.bottom * y};
    return f;
}

// One frame's events read in order. Movement is measured from the pointer's last place, so a finger
// down owns it: a mouse moved meanwhile (a laptop with a touch screen) would jerk the snake to where
// the mouse is.
class EventReader {
public:
    EventReader(const GlWindow::Impl& w, WindowFrame& f, Pointer p) : w_(w), f_(f), p_(p) {}

    void Read(const BrowserEvent& e) {
        using K = BrowserEvent::Kind;
        const Vec2 at = ToPixels(e);
        switch (e.kind) {
        case K::MouseDown:
            return MouseDown(at);
        case K::MouseUp:
            p_.mouseDown = false;
            return;
        case K::MouseMove:
            return MouseMove(at);
        case K::TouchDown:
            return TouchDown(e.id, at);
        case K::TouchMove:
            return TouchMove(e.id, at);
        case K::TouchUp:
            if (p_.fingerDown && e.id == p_.finger) p_.fingerDown = false;
            return;
        case K::TouchCancel:
            if (p_.fingerDown && e.id == p_.finger) Cancel();
            return;
        case K::Key:
            return KeyDown(e.key);
        case K::Hidden:
            return Away(true);
        case K::Shown:
            return Away(false);
        }
    }

    // Held, this frame's movement and where the pointer is.
    void Finish() {
        f_.input.pointerHeld = p_.mouseDown || p_.fingerDown || pressed_;
        f_.input.pointerCancelled = cancelled_;
        f_.input.mouseX = dx_ * WindowInput::kSensitivity;
        f_.input.pointer = p_.at;
    }

private:
    // CSS pixels (y down) to drawable pixels (y up).
    Vec2 ToPixels(const BrowserEvent& e) const {
        const auto cssW = static_cast<float>(w_.cssWidth), cssH = static_cast<float>(w_.cssHeight);
        return Vec2(e.x / cssW * static_cast<float>(f_.width),
                    (cssH - e.y) / cssH * static_cast<float>(f_.height));
    }

    void MoveTo(Vec2 at) {
        dx_ += (at.x - p_.at.x) / static_cast<float>(f_.width);
        p_.at = at;
    }

    void MouseDown(Vec2 at) {
        if (p_.fingerDown) return;
        p_.mouseDown = pressed_ = true;
        p_.at = at;
    }

    void MouseMove(Vec2 at) {
        if (p_.fingerDown) return;
        // Only a held button steers: a move before a click, even in its frame, does not.
        if (p_.mouseDown) MoveTo(at);
        p_.at = at;
    }

    // The first finger steers; others are ignored, and so is any while the mouse's button is held.
    void TouchDown(long id, Vec2 at) {
        if (p_.fingerDown || p_.mouseDown) return;
        p_.fingerDown = pressed_ = true;
        p_.finger = id;
        p_.at = at;
    }

    void TouchMove(long id, Vec2 at) {
        if (p_.fingerDown && id == p_.finger) MoveTo(at);
    }

    void KeyDown(const std::string& key) {
        for (auto [name, k] : kKeys)
            if (key == name) f_.input.keysDown.push_back(k);
    }

    // The press ends without a lift, so it presses nothing, even one that began this frame.
    void Cancel() {
        p_.mouseDown = p_.fingerDown = pressed_ = false;
        cancelled_ = true;
    }

    // The page hidden or shown: one event a trip, however many the browser sent. A press held while
    // the page goes is the system's, not a tap.
    void Away(bool away) {
        if (away && (p_.mouseDown || p_.fingerDown || pressed_)) Cancel();
        if (p_.away == away) return;
        p_.away = away;
        f_.event = away ? AppLifecycle::Background : AppLifecycle::Foreground;
    }

    const GlWindow::Impl& w_;
    WindowFrame& f_;
    Pointer p_;
    bool pressed_ = false; // went down this frame, so a tap shorter than a frame still shows
    bool cancelled_ = false;
    float dx_ = 0; // share of the canvas's width
};

} // namespace

WindowFrame WindowInput::Poll() {
    GlWindow::Impl& w = *window_.impl_;
    w.Fit();
    WindowFrame f = StartFrame(w, lastCounter_);
    EventReader reader(w, f, {mouseDown_, fingerDown_, finger_, pointer_, away_});
    for (const BrowserEvent& e : w.events) reader.Read(e);
    w.events.clear();
    reader.Finish();
    return f;
}

} // namespace engine
