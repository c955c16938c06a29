#pragma once
// An enemy snake's chosen lane: keeps pace with the enemy head along z and
// jumps to a new random x whenever one of its three look-ahead rays meets
// something on its layers, so the enemy swerves around obstacles.
#include <optional>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/Camera.hpp"

namespace game {

class SnakeController;

class EnemySensor : public engine::Component {
public:
    engine::LayerMask mask;
    float rayLength = 3;
    engine::Ref<engine::Transform> head;
    engine::Ref<SnakeController> snakeController;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void LateUpdate() override;
    void ChooseRandomPosOnX();

private:
    engine::Ray ray;
    std::optional<engine::RaycastHit> hitInfo;
};

} // namespace game
