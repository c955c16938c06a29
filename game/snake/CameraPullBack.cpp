/*
 * Turns the length of the player's snake into a number of parts to frame, glides towards it and
 * places the camera from the result. Start has to record the authored position first, because each
 * later position is computed from it and not from the previous one. With no snake to follow, the
 * last wanted number stays the goal.
 */
#include "game/snake/CameraPullBack.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.hpp"
#include "engine/core/Time.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

const engine::AutoRegistration CameraPullBack::registration{
    [](engine::ComponentRegistry& r) { r.Register<CameraPullBack>("CameraPullBack"); }};

void CameraPullBack::Fields(engine::FieldVisitor& v) {
    v.Visit("partsInView", partsInView);
    v.Visit("maxPartsInView", maxPartsInView);
    v.Visit("pullBackPerPart", pullBackPerPart);
    v.Visit("smoothTime", smoothTime);
    v.Visit("framedParts", framedParts);
    v.Visit("framedPartsSpeed", framedPartsSpeed);
}

void CameraPullBack::Start() {
    authoredPosition = GetTransform().LocalPosition();
    framedParts = wantedParts = static_cast<float>(partsInView);
}

std::optional<float> CameraPullBack::WantedParts() const {
    const SnakeController* player = links::Player;
    // Won or lost: the snake no longer moves, and the camera ends its glide on what happened.
    if (!player || player->IsDestroyed() || !player->head) return std::nullopt;
    // With the limits 3 and 1000, 5 segments give 6 parts, 1 segment gives 3 and 1500 give 1000.
    const int parts = static_cast<int>(player->segments.size()) + 1;
    return static_cast<float>(std::max(partsInView, std::min(parts, maxPartsInView)));
}

void CameraPullBack::LateUpdate() {
    std::optional<float> wanted = WantedParts();
    if (wanted) wantedParts = *wanted;
    // A smoothTime of 0 would divide by zero below, so it jumps straight to the goal.
    if (!settled || smoothTime <= 0) {
        framedParts = wantedParts;
        framedPartsSpeed = 0;
        settled = wanted.has_value();
    } else {
        // The spring's exact step, so that the glide is the same at any frame rate.
        const float w = 2.0f / smoothTime;
        const float dt = GetTime().deltaTime;
        const float x = framedParts - wantedParts;
        // From rest with smoothTime 0.35, after 0.35 seconds w * dt is 2, leaving (1 + 2) *
        // exp(-2), about 0.41 of the gap.
        const float c = framedPartsSpeed + w * x;
        const float decay = std::exp(-w * dt);
        framedParts = wantedParts + (x + c * dt) * decay;
        framedPartsSpeed = (framedPartsSpeed - w * c * dt) * decay;
    }
    GetTransform().SetLocalPosition(authoredPosition +
                                    pullBackPerPart * (framedParts - static_cast<float>(partsInView)));
}

} // namespace game
