#pragma once
// On the follow camera (a child of the FollowHead rig): moves the camera back
// and up as the player's snake grows, so that the whole snake stays in view, and
// eases it in again when the snake shrinks. The authored pose frames
// partsInView parts; each part over that adds pullBackPerPart to the local
// position, up to maxPartsInView parts. In the finish run it goes on framing the parts left, so it eases in
// as they are shot and the tail never trails under the banner.
#include <optional>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"

namespace game {

class CameraPullBack : public engine::Component {
public:
    int partsInView = 3;
    // The most parts it pulls back for: further back a gate's value would be too small to read,
    // so a longer snake's tail trails off the bottom of the screen behind the head.
    int maxPartsInView = 1000;
    engine::Vec3 pullBackPerPart{0, 0.3f, -1.15f}; // local units, along the rig's axes
    // Seconds of the glide to a new framing: by then it has gone 60% of the way, by twice that 90%.
    float smoothTime = 0.35f;
    // The number of parts the camera frames now, and how fast that changes (a second), gliding
    // towards the snake's count on a critically damped spring: it sets off from rest and never overshoots.
    float framedParts = 0;
    float framedPartsSpeed = 0;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
    void LateUpdate() override;

private:
    // The parts to frame this frame, partsInView or more; nothing once there is no snake to follow.
    std::optional<float> WantedParts() const;

    engine::Vec3 authoredPosition{0, 0, 0};
    float wantedParts = 0;
    bool settled = false; // the first framing of the snake is taken at once, not glided into
};

} // namespace game
