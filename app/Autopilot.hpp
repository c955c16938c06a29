#pragma once
// Plays the game as a person would, through the input layer only: it looks at
// the screen (the scene's objects, the buttons, the services' overlay) and
// answers with a pointer. On the start screen it buys what it can afford, then
// holds and drags to steer for good gates, pickups and weaker snakes and away
// from obstacles, water and stronger snakes; it closes ads (a rewarded one once
// its countdown has run and it has seen the reward), answers the consent dialog,
// takes the level-complete offer or its rewarded multiplier, and retries after a
// loss.
#include <cstdint>
#include <optional>

#include "app/InputSource.hpp"
#include "app/ServiceOverlay.hpp"

namespace engine {
class Button;
struct Rect;
} // namespace engine

namespace app {

class Session;

class Autopilot final : public InputSource {
public:
    Autopilot(Session& session, float dt, engine::Screen screen = {});
    std::optional<FrameSample> Next(uint64_t frame) override;
    engine::Screen FirstScreen() override { return screen_; }

private:
    // Pointer down on this frame at point, up the next: one press.
    FrameSample Press(engine::Vec2 point);
    std::optional<engine::Vec2> OverlayControl();
    engine::Button* ScreenButton();
    std::optional<engine::Vec2> FreeSpot() const;
    std::optional<engine::Vec2> VisiblePoint(engine::Button& button, const engine::Rect& rect) const;
    float ChooseLane();

    Session& session_;
    ServiceOverlay overlay_;
    float dt_;
    engine::Screen screen_;
    bool releaseNext_ = false;
    int waitFrames_ = 0; // frames to keep still, as a person reading the screen would
    int fullScreenFrames_ = 0;
    int rewardFrames_ = 0; // since the rewarded ad on screen granted its reward
    int levelsSeen_ = 0;
    bool triedMultiplier_ = false;
    int lastScene_ = -2;
    bool steering_ = false;
};

} // namespace app
