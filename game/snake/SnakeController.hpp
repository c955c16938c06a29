#pragma once
// Owns one snake: a head object and an ordered chain of body segments. The
// same component drives the player's snake and every enemy's; an enemy's
// object has "Enemy" in its name. It builds the snake on its first frame,
// steers and advances the player's head, and pulls every segment after the
// part in front of it. Head, segments and sensor are top-level objects of their
// own; the controller only refers to them. What the run's start, win and loss
// mean for the level (screens, ads, analytics) is the LevelOutcome's, a
// component beside the player's controller; a player's controller authored with
// panels and no outcome is given one.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Material.hpp"
#include "engine/core/Ref.hpp"

namespace game {

class BodyCountTextSnake;
class RunOutcome;

// What is left of a snake whose controller was destroyed (eaten, or at the win or the loss): its parts
// can still be cut or eaten, and the player's length still weighs the enemies' colours.
struct SnakeRemains {
    std::vector<engine::Ref<engine::SceneObject>> segments;
    engine::Ref<engine::SceneObject> head;
    engine::Ref<BodyCountTextSnake> bodyCountText;
    engine::Ref<engine::SceneObject> owner; // the controller's object: the remains count while it is there
};

class SnakeController : public engine::Component {
public:
    // The player's snake after its controller went, until the next player's comes.
    static std::shared_ptr<SnakeRemains> PlayerRemains;
    // "Mouse X" is pointer movement per frame, so the step takes it at the frame time the gain was
    // tuned for (60 a second) rather than this frame's: the same drag steers the same at any rate.
    static constexpr float kDragFrameTime = 1.0f / 60.0f;

    // Enemy only.
    int bodyPartCountsAtStart = 10;
    float stopEnemyAfterSeconds = 10;
    engine::Ref<engine::Transform> enemySensor;
    const engine::Template* enemySensorPrefab = nullptr;
    // Player and enemy.
    const engine::Template* segmentPrefab = nullptr;
    const engine::Template* headPrefab = nullptr;
    float segmentDistance = 1;
    // Movement and dragging.
    float forwardSpeed = 3;
    float speedHorizontal = 4;
    float speedHorizontalMobile = 2.3f;
    float delayedOnX = 10;
    float delayedOnX_Android = 3;
    float maxDistanceOnXBetweenParts = 0.6f;
    float clampMovementOnX = 3;
    bool canMoveHorizontally = true;
    bool bodyPartsFollowRegardless = false;
    // Enemy colours.
    engine::Color badColor{0, 0, 0, 0};
    engine::Color badColorDark{0, 0, 0, 0};
    engine::Color goodColor{0, 0, 0, 0};
    engine::Color goodColorDark{0, 0, 0, 0};
    engine::MaterialRef enemyGoodColor;
    engine::MaterialRef enemyBadColor;
    // Panels, player only: the level's outcome works from them (a LevelOutcome's own win over them).
    engine::Ref<engine::SceneObject> startPanel;
    engine::Ref<engine::SceneObject> completedPanel;
    engine::Ref<engine::SceneObject> failedPanel;
    // State.
    std::vector<engine::Ref<engine::SceneObject>> segments;
    engine::Ref<engine::SceneObject> head;
    bool isMovingForwardAutomatically = false;
    bool canGoForward = false;
    bool canGoLeft = false;
    bool canGoRight = false;
    bool isShootingHead = false;
    bool canMove = false;
    bool isEnemy = false;
    engine::Ref<BodyCountTextSnake> bodyCountText;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Shrink(engine::SceneObject* objToShrinkFrom);
    // Shrink for a snake whose controller is gone: the parts from objToShrinkFrom on are cut off its remains.
    static void Shrink(engine::Engine& e, SnakeRemains& remains, engine::SceneObject& objToShrinkFrom);
    void Grow();
    void ColorEnemies();
    static void ColorEnemiesOf(engine::Engine& e);
    void ColorEnemy();
    void StopEnemy();
    engine::Transform* GetHeadTransform() const;
    // World position of segment (count - k), for 1 <= k <= count; nothing otherwise.
    std::optional<engine::Vec3> GetPositionOfSegmentFromBehind(int indexFromBehind) const;
    // Ends a scripted carry: the head is unparented and glides back down.
    void SetPlayerFree();
    // SetPlayerFree for the player's snake, whether its controller is there or gone.
    static void SetPlayerFree(engine::Engine& e);
    // The finish run: forward by itself at 1.7 x speed, no steering, segments following.
    void FinishLineMove();
    // Fires the current head into the hole; the next segment becomes the head. The
    // last part's shot wins the level with the multiplier of the hole's piece.
    void ShootHead(engine::Transform* targetTransform, bool isLastHole);
    // The level is lost. Safe to call again: a repeat only plays the error pulse.
    void GameOver();

private:
    // The steps of a frame, in order.
    bool Frozen() const;
    bool Steers() const;
    // The player's head: run start, probes, steering and the forward move. False while the run
    // waits for its first clear drag: then nothing else moves this frame.
    bool StepHead(float dt);
    bool StartRun(float step);
    void ProbeObstacles();
    void MoveHead(float step, float dt);
    void FollowSegments(float dt);

    // The player's snake hands the level's start, win and loss to it; nothing without one.
    RunOutcome* Outcome() const;
    static void FreeHead(engine::SceneObject* head);
    engine::SceneObject& CopySegment(engine::Vec3 at);
    // An enemy against the player's length now; nothing for the player, or with no snake to compare.
    std::optional<bool> StrongerThanPlayer() const;
    // An enemy's look as stronger or weaker: its parts' material and its label's colours.
    void Paint(bool stronger);
};

} // namespace game
