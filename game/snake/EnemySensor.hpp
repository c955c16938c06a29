#pragma once
// The look-ahead sensor of an enemy snake: rays ahead of it choose its lane.
#include "engine/core/Component.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/Camera.hpp"

namespace game {

class SnakeController;

class EnemySensor : public engine::Component {
public:
    engine::LayerMask mask;
    float rayLength = 3;
    engine::Transform* head = nullptr;
    SnakeController* snakeController = nullptr;

    void Fields(engine::FieldVisitor& v) override;

private:
    engine::Ray ray;
    std::optional<engine::RaycastHit> hitInfo;
};

} // namespace game
