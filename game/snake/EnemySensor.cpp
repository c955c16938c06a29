#include "game/snake/EnemySensor.hpp"

#include "engine/core/SceneObject.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

void EnemySensor::Fields(engine::FieldVisitor& v) {
    v.Visit("mask", mask);
    v.Visit("rayLength", rayLength);
    v.Visit("head", head);
    v.Visit("snakeController", snakeController);
}

} // namespace game
