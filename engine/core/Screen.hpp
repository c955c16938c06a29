#pragma once
// The screen as the game sees it: the pixels of screen points, the pointer and
// the UI (origin bottom left, y up). A host that shows another size provides
// its own through Engine::Provide<Screen>; otherwise it is the portrait reference.
namespace engine {

class Engine;

// What a notch, rounded corners or a home indicator take from each edge of the screen, in pixels: the
// UI keeps inside, the world is drawn to the edges. None on a desktop.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

struct Screen {
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    using Insets = ScreenInsets;

    constexpr Screen() = default;
    constexpr Screen(float w, float h, Insets insets = {}) : width(w), height(h), safe(insets) {}

    float width = kReferenceWidth;
    float height = kReferenceHeight;
    Insets safe;

    float SafeWidth() const { return width - safe.left - safe.right; }
    float SafeHeight() const { return height - safe.top - safe.bottom; }

    float Aspect() const { return height > 0 ? width / height : 1.0f; }
    bool operator==(const Screen&) const = default;

    // The host's screen when it provided one, else the reference screen.
    static Screen Of(const Engine& engine);
};

} // namespace engine
