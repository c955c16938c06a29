#pragma once
// The component on the head of every snake, the player's and each enemy's.
#include "engine/core/Component.hpp"

namespace game {

class SnakeController;

class HeadOfSnake : public engine::Component {
public:
    float enemyHorizontalSpeed = 0;
    float forwardSpeed = 3;
    SnakeController* snakeController = nullptr;
    engine::Transform* enemySensor = nullptr;
    bool canMove = true;

    void Fields(engine::FieldVisitor& v) override;

    bool IsEnemy() const { return isEnemy; }
    float MovingOffsetOnX() const { return movingOffsetOnX; }

private:
    bool isEnemy = false;
    engine::Transform* head = nullptr;
    float tempTargetOnY = 0;
    bool canWiggle = true;
    float movingOffsetOnX = 0; // authored or animated; never written by code
};

} // namespace game
