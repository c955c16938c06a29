/*
 * Moves a snake's head and decides what its contacts mean. Update settles a head without a parent
 * on the ground and drives an enemy head forward and towards its sensor's lane. OnTriggerEnter
 * handles obstacles and the pipe's end for the player's head, and lets an enemy head be eaten; a
 * touch from too far away is kept in eaters_ and retried by LateUpdate. The routines carry the
 * head to a target, back down or to a centre line, and adjust the controller's movement flags
 * around those moves.
 */
#include "game/snake/HeadOfSnake.hpp"

#include <algorithm>

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/RunOutcome.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

using engine::Vec3;

namespace {
constexpr float kDownRay = 4.0f;

// Height at which a head of this scale rests on ground hit at y.
float RestHeight(float groundY, const engine::Transform& t) {
    // A head of scale 1 on ground at 0 rests at 0.6.
    return groundY + 0.5f * t.LocalScale().y + 0.1f;
}
} // namespace

const engine::AutoRegistration HeadOfSnake::registration{[](engine::ComponentRegistry& r) {
    r.Register<HeadOfSnake>("HeadOfSnake").Listed().Op("MoveBackDown", &HeadOfSnake::MoveBackDown);
}};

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

void HeadOfSnake::Start() {
    tempTargetOnY = GetTransform().Position().y;
    isEnemy = names::NameHas(Object(), names::kEnemy);
    // An enemy head stands still until canMove is set again; Update checks it before moving the
    // head.
    if (isEnemy) canMove = false;
    head = &GetTransform();
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->SetTrigger(true);
}

void HeadOfSnake::Update() {
    engine::Transform& t = GetTransform();
    // MoveTowardsTarget hands the head to a parent whose animation carries it; settling it here
    // would work against that motion.
    if (t.Parent()) return;
    const float dt = GetTime().deltaTime;
    Vec3 p = t.Position();
    if (auto hit = engine::Physics(GetEngine()).Raycast(p, Vec3(0, -1, 0), kDownRay)) {
        const engine::SceneObject& below = hit->collider->Object();
        if (names::NameHas(below, names::kGround)) {
            float g = RestHeight(hit->point.y, t);
            // A frame of 0.02 seconds closes a fifth of the gap: from 1.6 towards 0.6 the head
            // goes to 1.4. The clamp keeps a long frame from overshooting.
            p.y = p.y + (g - p.y) * engine::Clamp01(10 * dt);
            t.SetPosition(p);
        }
        // The ray reaches water up to 4 units below, so the head must also have sunk under -1.35
        // before the level is lost.
        if (names::NameHas(below, names::kWater) && !isEnemy && p.y < -1.35f) LoseLevel();
    }
    if (!(isEnemy && canMove)) return;
    t.Translate(Vec3(0, 0, forwardSpeed * dt));
    if (!enemySensor) return;
    p = t.Position();
    const Vec3 s = enemySensor->Position();
    if (canWiggle) {
        // Here x is set outright, without easing, which is why wiggling starts only once the head
        // is near the sensor.
        t.SetPosition(Vec3(s.x + movingOffsetOnX, p.y, p.z));
    } else {
        t.SetPosition(Vec3(p.x + (s.x - p.x) * engine::Clamp01(enemyHorizontalSpeed * 0.73f * dt), p.y, p.z));
        // The distance also counts height and the z step just taken, which the sensor catches up
        // with in its LateUpdate.
        if (glm::distance(t.Position(), s) < 0.2f) SetWiggle(true);
    }
}

void HeadOfSnake::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& self = Object();
    engine::SceneObject& them = other.Object();
    if (names::IsPlayerHead(self)) {
        if (names::NameHas(them, names::kObstacle)) {
            LoseLevel();
        } else if (names::NameHas(them, names::kEndOfPipe)) {
            GetEngine().Destroy(them);
            SnakeController::SetPlayerFree(GetEngine());
        }
    }
    // The order matters: the bite is tried at once, and only a failed try with a player's head
    // goes on to the waiting list.
    if (!isEnemy || TryToBeEatenBy(other) || !names::IsPlayerHead(them)) return;
    // Capsules along z first touch end to end 1.2 apart, before the heads are close enough: the
    // player's head is tried again every frame for as long as the two still touch.
    const bool known =
        std::any_of(eaters_.begin(), eaters_.end(),
                    [&](const engine::Weak<engine::Collider>& c) { return c.Get() == &other; });
    // Held weakly, since the other collider may be destroyed while it waits.
    if (!known) eaters_.push_back(other.WeakRef<engine::Collider>());
}

bool HeadOfSnake::TryToBeEatenBy(engine::Collider& other) {
    engine::SceneObject& self = Object();
    engine::SceneObject& them = other.Object();
    const Vec3 here = GetTransform().Position();
    if (glm::distance(them.GetTransform().Position(), here) > 1.0f) return false;
    if (!names::IsPlayerHead(them) || !names::NameHas(self, names::kEnemy)) return false;
    auto* renderer = GetComponent<engine::MeshRenderer>();
    // A material with "Bad" in its name makes the head inedible. It is looked up at each try, so a
    // change of material during a touch counts from the next try.
    if (renderer && renderer->sharedMaterial && names::Contains(renderer->sharedMaterial->name, names::kBad))
        return false;

    engine::Engine& e = GetEngine();
    e.Instantiate(e.GetResources().Load(names::kHitParticle), other.ClosestPoint(here),
                  engine::IdentityQuat());
    if (auto* eater = them.GetComponent<HeadOfSnake>(); eater && eater->snakeController)
        eater->snakeController->Grow();
    if (snakeController) e.Destroy(snakeController->Object());
    if (enemySensor) e.Destroy(enemySensor->Object());
    e.Destroy(self);
    eaters_.clear();
    return true;
}

// After every head has moved this frame, where the next physics step will find them.
void HeadOfSnake::LateUpdate() {
    if (eaters_.empty()) return;
    const auto* own = GetComponent<engine::Collider>();
    const engine::PhysicsSystem& physics = engine::Physics(GetEngine());
    // Drops colliders that are gone or no longer touching, and the whole list if this head has no
    // collider, so the loop below can dereference what is left.
    std::erase_if(eaters_, [&](const engine::Weak<engine::Collider>& c) {
        return !own || !c.Get() || !physics.Touching(*own, *c.Get());
    });
    // Loops over a copy because a successful try clears eaters_ while the loop still refers to its
    // current element.
    for (const engine::Weak<engine::Collider>& c : std::vector(eaters_))
        if (TryToBeEatenBy(*c.Get())) return;
}

void HeadOfSnake::LoseLevel() {
    if (snakeController) {
        snakeController->GameOver();
    } else if (snakeController.Gone()) {
        // With its controller gone, the head reports the loss itself. A reference that is empty
        // without being Gone does nothing.
        VibrationManager::Error();
        if (outcome) outcome->Lost(GetTransform().Position());
    }
}

void HeadOfSnake::SetWiggle(bool doesWiggle) {
    canWiggle = doesWiggle;
    auto* anim = GetComponent<engine::Animation>();
    if (!anim) return;
    if (doesWiggle)
        anim->Play();
    else
        anim->Stop();
}

void HeadOfSnake::MoveToAnimPositioner(engine::Transform* target) {
    if (snakeController) {
        snakeController->canMoveHorizontally = false;
        // The body keeps following until MoveDown ends and clears this flag; canMoveHorizontally
        // is not restored by these routines.
        snakeController->bodyPartsFollowRegardless = true;
    }
    StartRoutine(MoveTowardsTarget(target));
}

void HeadOfSnake::MoveBackDown() {
    StartRoutine(MoveDown());
}

void HeadOfSnake::StartMovingToCenter(float targetPosX) {
    StartRoutine(MoveToCenter(targetPosX));
}

engine::Routine HeadOfSnake::MoveTowardsTarget(engine::Transform* targ) {
    engine::Transform& t = GetTransform();
    while (glm::distance(t.Position(), targ->Position()) > 0.1f) {
        const Vec3 to = targ->Position() - t.Position();
        const float left = glm::length(to);
        const float step = 10 * GetTime().deltaTime;
        // A step longer than the distance left lands on the target instead of passing it: at 0.02
        // seconds the step is 0.2, so from 0.15 away the head arrives.
        t.SetPosition(left <= step ? targ->Position() : t.Position() + to / left * step);
        co_await engine::EndOfFrame{};
    }
    t.SetPosition(targ->Position());
    t.SetParent(targ, true);
    if (auto* anim = targ->Object().GetComponentInParent<engine::Animation>()) anim->Play();
}

engine::Routine HeadOfSnake::MoveDown() {
    engine::Transform& t = GetTransform();
    // The ground is measured once, before the descent. If none is found within the ray, the height
    // stored earlier stays the goal.
    if (auto hit = engine::Physics(GetEngine()).Raycast(t.Position(), Vec3(0, -1, 0), kDownRay);
        hit && names::NameHas(hit->collider->Object(), names::kGround))
        tempTargetOnY = RestHeight(hit->point.y, t);
    // Easing nears the goal without reaching it exactly, so within 0.1 counts as down.
    while (std::abs(t.Position().y - tempTargetOnY) > 0.1f) {
        Vec3 p = t.Position();
        p.y = p.y + (tempTargetOnY - p.y) * engine::Clamp01(10 * GetTime().deltaTime);
        t.SetPosition(p);
        co_await engine::EndOfFrame{};
    }
    if (snakeController) snakeController->bodyPartsFollowRegardless = false;
}

engine::Routine HeadOfSnake::MoveToCenter(float posOnX) {
    if (snakeController) snakeController->FinishLineMove();
    engine::Transform& t = GetTransform();
    for (;;) {
        Vec3 p = t.Position();
        // Starting 1 away with frames of 0.02 seconds, the gap shrinks to 0.8, then 0.64, and is
        // closed outright once it is 0.1 or less. Height and z keep their current values, so other
        // movement goes on meanwhile.
        if (std::abs(p.x - posOnX) <= 0.1f) {
            t.SetPosition(Vec3(posOnX, p.y, p.z));
            co_return;
        }
        t.SetPosition(Vec3(p.x + (posOnX - p.x) * engine::Clamp01(10 * GetTime().deltaTime), p.y, p.z));
        co_await engine::EndOfFrame{};
    }
}

} // namespace game
