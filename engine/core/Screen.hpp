#pragma once
// The screen as the game sees it: the pixels of screen points, the pointer and
// the UI (origin bottom left, y up). A host that shows another size provides
// its own through Engine::Provide<Screen>; otherwise it is the portrait reference.
namespace engine {

class Engine;

struct Screen {
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    float width = kReferenceWidth;
    float height = kReferenceHeight;

    float Aspect() const { return height > 0 ? width / height : 1.0f; }
    bool operator==(const Screen&) const = default;

    // The host's screen when it provided one, else the reference screen.
    static Screen Of(const Engine& engine);
};

} // namespace engine
