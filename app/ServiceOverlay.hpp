#pragma once
// What the service stand-ins put on screen, drawn over the game the way the
// real SDKs would: banners at their anchors, a full-screen ad with its close
// control (and a rewarded ad's countdown), and the consent dialog. A press on
// one of their controls goes to the stand-in (DesktopAds::Close and Click,
// DesktopConsent::AnswerDialog); a press anywhere on them never reaches the game.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/RectLayout.hpp"

namespace engine {
class UiPainter;
}
namespace sdk {
class DesktopServices;
}

namespace app {

class ServiceOverlay {
public:
    explicit ServiceOverlay(sdk::DesktopServices& services) : services_(services) {}

    // Adds the overlay to the frame's UI, over everything else.
    void Paint(engine::UiPainter& painter, const engine::Screen& screen) const;
    // A press at a screen point, topmost first. True when the overlay took it.
    bool Press(engine::Vec2 point, const engine::Screen& screen);
    // A full-screen ad or the consent dialog is up: the game sees no pointer.
    bool CoversGame() const;

    struct Element {
        engine::Rect rect;
        engine::Color color;
        std::string text;
        float textSize = 0;          // pixels per line; 0 for none
        std::function<void()> press; // null: a plain surface takes the press, a label lets it through
    };
    // The elements from bottom to top, laid out for the screen.
    std::vector<Element> Layout(const engine::Screen& screen) const;

    // Screen pixels per density-independent pixel of the ads' sizes. A device keeps its density
    // when turned, so it follows the sides, not the width: a stand-in device is at least 360 such
    // pixels across and 640 along, so a phone is 360 across and a 4:3 tablet 480.
    static float Density(const engine::Screen& screen);

private:
    sdk::DesktopServices& services_;
};

} // namespace app
