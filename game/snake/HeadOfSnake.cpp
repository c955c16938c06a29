#include "game/snake/HeadOfSnake.hpp"

#include "engine/core/SceneObject.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

void HeadOfSnake::Fields(engine::FieldVisitor& v) {
    v.Visit("enemyHorizontalSpeed", enemyHorizontalSpeed);
    v.Visit("isEnemy", isEnemy);
    v.Visit("head", head);
    v.Visit("tempTargetOnY", tempTargetOnY);
    v.Visit("canWiggle", canWiggle);
    v.Visit("movingOffsetOnX", movingOffsetOnX);
    v.Visit("forwardSpeed", forwardSpeed);
    v.Visit("snakeController", snakeController);
    v.Visit("enemySensor", enemySensor);
    v.Visit("canMove", canMove);
}

} // namespace game
