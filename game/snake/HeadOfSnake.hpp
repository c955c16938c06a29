#pragma once
// The component on the head of every snake. For the player's head it keeps the
// head at ground height, ends the level over water or at an obstacle, frees the
// snake at a pipe's end and runs the scripted glides level objects ask for.
// For an enemy head it is the whole driver: forward, towards its sensor's lane,
// wiggling there, and being eaten by the player's head.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Routine.hpp"

namespace game {

class RunOutcome;
class SnakeController;

class HeadOfSnake : public engine::Component {
public:
    float enemyHorizontalSpeed = 0;
    float forwardSpeed = 3;
    engine::Ref<SnakeController> snakeController;
    engine::Ref<engine::Transform> enemySensor;
    bool canMove = true;
    // The player's outcome, handed over as the controller goes: a loss after it still reaches it.
    engine::Ref<RunOutcome> outcome;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
    void Update() override;
    // Tries again the player's heads that touched this enemy head before they were close enough.
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void SetWiggle(bool doesWiggle);
    void MoveToAnimPositioner(engine::Transform* target);
    void MoveBackDown();
    void StartMovingToCenter(float targetPosX);
    engine::Routine MoveTowardsTarget(engine::Transform* targ);
    engine::Routine MoveDown();
    engine::Routine MoveToCenter(float posOnX);

    bool IsEnemy() const { return isEnemy; }
    bool CanWiggle() const { return canWiggle; }
    float TempTargetOnY() const { return tempTargetOnY; }

private:
    // Eats this enemy head when the player's head (other) is within 1.0 and it is not the stronger.
    bool TryToBeEatenBy(engine::Collider& other);
    // Water or an obstacle: the controller's GameOver, or once the controller is gone (it goes at the
    // first loss) what a repeat of it does: the error pulse, and the outcome hears of it.
    void LoseLevel();

    bool isEnemy = false;
    engine::Ref<engine::Transform> head;
    float tempTargetOnY = 0;
    bool canWiggle = true;
    float movingOffsetOnX = 0; // authored or animated; never written by code
    // Player heads touching this enemy head that were not yet close enough to eat it.
    std::vector<engine::Weak<engine::Collider>> eaters_;
};

} // namespace game
