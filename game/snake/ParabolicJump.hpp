#pragma once
// The flight of a shot head into its hole at the finish: an arc that lands on
// the hole's target and snaps onto the "Targ" spot it touches.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Routine.hpp"

namespace game {

class ParabolicJump : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void StartJumping(engine::Transform* targ) { StartRoutine(JumpToTarget(targ)); }
    engine::Routine JumpToTarget(engine::Transform* target);
    // The arc at time (already divided by the duration), evaluated in single precision.
    engine::Vec3 CalculateJumpArc(engine::Vec3 start, engine::Vec3 target, float height, float time) const;

    float JumpDuration() const { return jumpDuration; }

private:
    float jumpHeight = 1;
    float jumpDuration = 1;
    engine::Vec3 startPosition{0, 0, 0};
    float startTime = 0;
};

} // namespace game
