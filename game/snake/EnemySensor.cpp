/*
 * Keeps the sensor level with the enemy head along z and casts three parallel rays, one unit apart
 * in x. A hit moves the sensor to a random x within the controller's limit. HeadOfSnake steers by
 * the sensor's position, so this move is what changes the enemy's lane.
 */
#include "game/snake/EnemySensor.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Random.hpp"
#include "engine/physics/Collider.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

using engine::Vec3;

const engine::AutoRegistration EnemySensor::registration{
    [](engine::ComponentRegistry& r) { r.Register<EnemySensor>("EnemySensor"); }};

void EnemySensor::Fields(engine::FieldVisitor& v) {
    v.Visit("mask", mask);
    v.Visit("rayLength", rayLength);
    v.Visit("head", head);
    v.Visit("snakeController", snakeController);
}

void EnemySensor::LateUpdate() {
    engine::Transform& t = GetTransform();
    if (!head) return;
    Vec3 p = t.Position();
    t.SetPosition(Vec3(p.x, p.y, head->Position().z));
    const Vec3 offsets[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(-1, 0, 0)};
    for (const Vec3& offset : offsets) {
        // Read afresh: a re-choice moves the later rays with the sensor.
        ray = engine::Ray{t.Position() + offset, t.Forward()};
        hitInfo = engine::Physics(GetEngine())
                      .Raycast(ray.origin, ray.direction, rayLength, {.layerMask = mask.bits});
        // A hit by the last ray picks a lane that is first tested in the next frame.
        if (hitInfo) ChooseRandomPosOnX();
    }
}

void EnemySensor::ChooseRandomPosOnX() {
    // A wiggling head takes its x straight from the sensor; stopping that first lets it ease over
    // instead of jumping.
    if (head)
        if (auto* h = head->Object().GetComponent<HeadOfSnake>()) h->SetWiggle(false);
    const float c = snakeController ? snakeController->clampMovementOnX : 0.0f;
    engine::Transform& t = GetTransform();
    Vec3 p = t.Position();
    t.SetPosition(Vec3(GetRandom().Range(-c, c), p.y, p.z));
}

} // namespace game
