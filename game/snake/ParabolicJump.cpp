/*
 * Flies a shot head along an arc into its hole. JumpToTarget moves the object once a frame;
 * touching an object named as a target cuts that routine short, snaps the head onto it and plays
 * the landing effects.
 */
#include "game/snake/ParabolicJump.hpp"

#include <cmath>

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/TemplatePool.hpp"
#include "engine/physics/Collider.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Names.hpp"

namespace game {

const engine::AutoRegistration ParabolicJump::registration{
    [](engine::ComponentRegistry& r) { r.Register<ParabolicJump>("ParabolicJump"); }};

using engine::Vec3;

void ParabolicJump::Start() {
    // ShootHead takes the head's old collider away, so the flight brings its own trigger for
    // OnTriggerEnter to work.
    if (auto* sphere = Object().AddComponent<engine::SphereCollider>()) sphere->SetTrigger(true);
}

engine::Routine ParabolicJump::JumpToTarget(engine::Transform* target) {
    engine::Transform& t = GetTransform();
    startPosition = t.Position();
    startTime = static_cast<float>(GetTime().time);
    // The target is read anew each frame, so a moving one is followed too.
    while (glm::distance(t.Position(), target->Position()) > 0.13f) {
        float time = (static_cast<float>(GetTime().time) - startTime) / jumpDuration;
        t.SetPosition(CalculateJumpArc(startPosition, target->Position(), jumpHeight, time));
        co_await engine::NextFrame{};
    }
}

Vec3 ParabolicJump::CalculateJumpArc(Vec3 start, Vec3 target, float height, float time) const {
    constexpr float kPi = 3.1415927f;
    const float d = jumpDuration;
    const float dy = target.y - start.y;
    const float b = engine::Clamp01(time);
    const float x = start.x + (target.x - start.x) * b;
    const float z = start.z + (target.z - start.z) * b;
    // With height and duration 1, the sine and the parabola each add 1 at time 0.5, so a level
    // shot peaks 2 above its start; both are zero at 0 and 1.
    const float y = start.y + dy * b + height * std::sin(kPi * time) +
                    (4 * height / (d * d)) * time * (d - time) - dy * 4 * time * (d - time) / (d * d);
    return {x, y, z};
}

void ParabolicJump::OnTriggerEnter(engine::Collider& other) {
    if (!names::NameHas(other.Object(), names::kTarget)) return;
    // Stopped before the snap, or the routine would put the head back on the arc next frame.
    StopAllRoutines();
    VibrationManager::SoftImpact();
    GetAudio().Play(sounds::kFinishShot);
    engine::Transform& t = GetTransform();
    t.SetPosition(other.GetTransform().Position());
    if (auto* anim = GetComponent<engine::Animation>()) anim->Play("ScaleUpDown");
    engine::Engine& e = GetEngine();
    // Landings follow each other down the row: a burst's copy serves a later one once it is done.
    e.Pool().Spawn(e.GetResources().Load(names::kHitParticle), t.Position(), engine::IdentityQuat(), 2.5f);
}

} // namespace game
