/*
 * Builds a snake from templates, moves the player's head and drags the chain of segments after
 * whichever head leads it. Each frame runs from the freeze test through the head's step to the
 * segments, so the chain follows a head that has already moved. Growing, cutting and shooting
 * change the segment list, then its label, and growing and cutting also weigh every enemy against
 * the player's length again. That comparison sets both an enemy's colours and the tag that blocks
 * the player's probes. When the controller goes, its parts and label pass to a shared
 * SnakeRemains, through which cuts and comparisons go on.
 */
#include "game/snake/SnakeController.hpp"

#include <cmath>

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Template.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/shared/StoredProgress.hpp"
#include "game/snake/BodyCountTextSnake.hpp"
#include "game/snake/BodyPart.hpp"
#include "game/snake/EnemySensor.hpp"
#include "game/snake/FollowHead.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/ParabolicJump.hpp"
#include "game/snake/RunOutcome.hpp"

namespace game {

using engine::Vec3;

std::shared_ptr<SnakeRemains> SnakeController::PlayerRemains;

// Start passes "StopEnemy" and "ColorEnemies" to Invoke as strings, so those two names must stay
// the same here and there.
const engine::AutoRegistration SnakeController::registration{[](engine::ComponentRegistry& r) {
    r.Register<SnakeController>("SnakeController")
        .Listed()
        .Op("StopEnemy", &SnakeController::StopEnemy)
        .Op("ColorEnemies", &SnakeController::ColorEnemies)
        .Op("Grow", &SnakeController::Grow)
        .Op("SetPlayerFree", &SnakeController::SetPlayerFree)
        .Op("GameOver", &SnakeController::GameOver);
}};

void SnakeController::Fields(engine::FieldVisitor& v) {
    v.Visit("bodyPartCountsAtStart", bodyPartCountsAtStart);
    v.Visit("stopEnemyAfterSeconds", stopEnemyAfterSeconds);
    v.Visit("enemySensor", enemySensor);
    v.Visit("enemySensorPrefab", enemySensorPrefab);
    v.Visit("segmentPrefab", segmentPrefab);
    v.Visit("headPrefab", headPrefab);
    v.Visit("segmentDistance", segmentDistance);
    v.Visit("forwardSpeed", forwardSpeed);
    v.Visit("speedHorizontal", speedHorizontal);
    v.Visit("speedHorizontalMobile", speedHorizontalMobile);
    v.Visit("delayedOnX", delayedOnX);
    v.Visit("delayedOnX_Android", delayedOnX_Android);
    v.Visit("maxDistanceOnXBetweenParts", maxDistanceOnXBetweenParts);
    v.Visit("clampMovementOnX", clampMovementOnX);
    v.Visit("canMoveHorizontally", canMoveHorizontally);
    v.Visit("bodyPartsFollowRegardless", bodyPartsFollowRegardless);
    v.Visit("badColor", badColor);
    v.Visit("badColorDark", badColorDark);
    v.Visit("goodColor", goodColor);
    v.Visit("goodColorDark", goodColorDark);
    v.Visit("enemyGoodColor", enemyGoodColor);
    v.Visit("enemyBadColor", enemyBadColor);
    v.Visit("startPanel", startPanel);
    v.Visit("completedPanel", completedPanel);
    v.Visit("failedPanel", failedPanel);
    v.Visit("segments", segments);
    v.Visit("head", head);
    v.Visit("isMovingForwardAutomatically", isMovingForwardAutomatically);
    v.Visit("canGoForward", canGoForward);
    v.Visit("canGoLeft", canGoLeft);
    v.Visit("canGoRight", canGoRight);
    v.Visit("isShootingHead", isShootingHead);
    v.Visit("canMove", canMove);
    v.Visit("isEnemy", isEnemy);
    v.Visit("bodyCountText", bodyCountText);
}

void SnakeController::OnCreate() {
    isEnemy = names::NameHas(Object(), names::kEnemy);
    // A debug key: R reloads the level at any moment of it, after the snakes' controllers have gone too.
    GetScene().BindKey(engine::Key::R,
                       [](engine::Engine& e) { e.GetScenes().LoadScene(e.GetScenes().ActiveBuildIndex()); });
    if (!isEnemy) {
        links::Player = this;
        // OnDestroy leaves this untouched while a scene unloads, so remains from the previous
        // level can still be set; the new player drops them.
        PlayerRemains.reset();
        // A scene that sets the panels here and has no outcome of its own still shows them.
        if ((startPanel || completedPanel || failedPanel) && !Outcome())
            Object().AddComponent(names::kLevelOutcome);
    }
}

void SnakeController::OnDestroy() {
    // When the whole scene goes there are no parts left to hand over.
    if (GetScene().IsUnloading()) return;
    // Freed at the frame's end: the parts left behind keep the chain, the head what a repeated loss reaches.
    auto remains = std::make_shared<SnakeRemains>();
    remains->segments = segments;
    remains->head = head;
    remains->bodyCountText = bodyCountText;
    remains->owner = &Object();
    // Every part gets the same SnakeRemains, so a cut made through one of them is seen by the
    // others. Parts already gone are skipped.
    for (engine::SceneObject* seg : segments)
        if (auto* part = seg ? seg->GetComponent<BodyPart>() : nullptr) part->remains = remains;
    // The head outlives the controller and its own reference to it, so it is given the outcome
    // directly to report a later loss.
    if (head)
        if (auto* h = head->GetComponent<HeadOfSnake>()) h->outcome = Outcome();
    if (links::Player == this) PlayerRemains = remains;
}

// The copy points back to this controller but is not yet in the chain: the caller appends it to
// segments and places it. segmentPrefab must be set.
engine::SceneObject& SnakeController::CopySegment(Vec3 at) {
    engine::SceneObject& copy = GetEngine().Instantiate(*segmentPrefab, at, engine::IdentityQuat());
    if (auto* part = copy.GetComponent<BodyPart>()) part->snakeController = this;
    return copy;
}

void SnakeController::Start() {
    engine::Engine& e = GetEngine();
    // On Android these values replace the authored ones. delayedOnX is the follow rate in
    // FollowSegments, so 8 lets segments lag a little more than the default 10.
    if (e.GetPlatform().IsAndroid()) {
        speedHorizontal = 5;
        speedHorizontalMobile = 5;
        delayedOnX = 8;
    }
    engine::Transform& self = GetTransform();
    head = &e.Instantiate(*headPrefab, self.Position(), self.Rotation());
    auto* headOfSnake = head->GetComponent<HeadOfSnake>();
    if (headOfSnake) {
        headOfSnake->snakeController = this;
        headOfSnake->forwardSpeed = forwardSpeed;
    }
    if (isEnemy) {
        Invoke("StopEnemy", stopEnemyAfterSeconds);
        head->SetName(head->Name() + std::string(names::kEnemyHeadSuffix));
        engine::SceneObject& sensor =
            e.Instantiate(*enemySensorPrefab, self.Position(), engine::IdentityQuat());
        enemySensor = &sensor.GetTransform();
        if (auto* s = sensor.GetComponent<EnemySensor>()) {
            s->head = &head->GetTransform();
            s->snakeController = this;
        }
        if (headOfSnake) headOfSnake->enemySensor = enemySensor;
        // The controller's own object stays where the snake began, so a tutorial sensor under it
        // is moved to the head to travel with the snake.
        if (self.ChildCount() == 1) {
            engine::Transform* child = self.Child(0);
            if (names::NameHas(child->Object(), names::kTutorialBoxSensor))
                child->SetParent(&head->GetTransform());
        }
    } else {
        if (links::CameraRig) links::CameraRig->AssignHead(&head->GetTransform());
        // The player's length comes from stored progress and must be read before the segments are
        // built below; an enemy keeps its authored count.
        bodyPartCountsAtStart = StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kLength);
    }
    bodyCountText = head->GetComponentInChildren<BodyCountTextSnake>();
    segments.clear();
    // The count includes the head: 10 makes 9 segments, the last one 9 segment distances behind,
    // and the label shows 9 + 1. A count of 1 or less makes a head alone.
    for (int k = 1; k <= bodyPartCountsAtStart - 1; ++k) {
        engine::SceneObject& seg = CopySegment(self.Position());
        seg.GetTransform().SetRotation(self.Rotation());
        if (isEnemy) seg.SetName(seg.Name() + std::string(names::kEnemyPartSuffix));
        segments.push_back(&seg);
        seg.GetTransform().SetPosition(self.Position() -
                                       self.Forward() * (segmentDistance * static_cast<float>(k)));
    }
    if (bodyCountText) bodyCountText->UpdateBodyCountText(static_cast<int>(segments.size()) + 1);
    Invoke("ColorEnemies", 0.5f);
    // Drawn in their colours from the first frame, each snake built by now against the player's
    // start; what blocks and what may be eaten waits for the call above.
    for (SnakeController* c : e.Lists().Of<SnakeController>().Items())
        if (const std::optional<bool> stronger = c->StrongerThanPlayer()) c->Paint(*stronger);
}

void SnakeController::Update() {
    if (!head || Frozen()) return;
    const float dt = GetTime().deltaTime;
    // A false StepHead means the run has not begun, so the segments hold still too. When the head
    // is not steered at all, as with enemies or a scripted carry, they still follow it.
    if (Steers() && !StepHead(dt)) return;
    FollowSegments(dt);
}

// The player's snake waits for the finger, unless carried or in a scripted move.
bool SnakeController::Frozen() const {
    // The last test exempts enemies, whose segments follow whether or not a finger is down. A
    // parented head counts as carried, so its segments keep up without the finger.
    return !bodyPartsFollowRegardless && !GetInput().PointerHeld() && !head->GetTransform().Parent() &&
           this == links::Player;
}

// Enemy heads move themselves (HeadOfSnake); the player's moves under the finger or in the finish run.
bool SnakeController::Steers() const {
    return !isEnemy && ((GetInput().PointerHeld() && canMoveHorizontally) || isMovingForwardAutomatically);
}

bool SnakeController::StepHead(float dt) {
    // No deltaTime here, unlike the forward move: an axis value of 3 at speed 4 gives 3 / 60 * 4 =
    // 0.2 units, however long the frame took.
    const float step = GetInput().GetAxis("Mouse X") * kDragFrameTime * speedHorizontal;
    if (!canMove && !StartRun(step)) return false;
    // Probed before moving, since MoveHead obeys the flags set here for this same frame.
    ProbeObstacles();
    MoveHead(step, dt);
    return true;
}

// A drag of 0.01 or less does not start the run; the one that does also steers this frame.
bool SnakeController::StartRun(float step) {
    if (std::abs(step) <= 0.01f) return false;
    // Stays set from here on, so later drags of any size steer without passing the threshold
    // again.
    canMove = true;
    if (RunOutcome* outcome = Outcome()) outcome->RunStarted();
    // Every listed head is released, the enemies' included, not just this snake's.
    for (HeadOfSnake* h : GetEngine().Lists().Of<HeadOfSnake>().Items()) h->canMove = true;
    return true;
}

// Short rays along the world's axes: what is tagged CannotGoThrough blocks that way. The
// finish run and the shots allow no steering at all.
void SnakeController::ProbeObstacles() {
    // The flags are rebuilt from scratch each frame: all open first, then closed by whatever
    // applies, so a block ends as soon as its cause is gone.
    canGoForward = canGoLeft = canGoRight = true;
    if (isShootingHead || isMovingForwardAutomatically) canGoLeft = canGoRight = false;

    const engine::Transform& h = head->GetTransform();
    const Vec3 p = h.Position();
    // The reach grows with the head: a scale of 1.5 probes 1 unit from the centre, a scale of 0.9
    // probes 0.6.
    const float reach = h.LossyScale().x / 1.5f;
    auto blocked = [&](Vec3 from, Vec3 dir) {
        auto hit = engine::Physics(GetEngine()).Raycast(from, dir, reach);
        // ColorEnemy puts this same tag on the parts of stronger enemies, so they stop the head as
        // a wall does, while weaker ones let it through.
        return hit && hit->collider->Object().CompareTag(names::kCannotGoThrough);
    };
    // Each side is probed from the centre and from 0.15 ahead of it, so an obstacle that begins
    // just in front of the centre also stops the sideways step.
    const Vec3 ahead = p + Vec3(0, 0, 0.15f);
    if (blocked(p, Vec3(0, 0, 1))) canGoForward = false;
    if (blocked(p, Vec3(-1, 0, 0))) canGoLeft = false;
    if (blocked(ahead, Vec3(-1, 0, 0))) canGoLeft = false;
    if (blocked(p, Vec3(1, 0, 0))) canGoRight = false;
    if (blocked(ahead, Vec3(1, 0, 0))) canGoRight = false;
}

void SnakeController::MoveHead(float step, float dt) {
    engine::Transform& h = head->GetTransform();
    if ((step > 0 && canGoRight) || (step < 0 && canGoLeft)) h.SetPosition(h.Position() + step * h.Right());
    Vec3 q = h.Position();
    // Clamped after the step and even without one. With a limit of 3, a head at 2.9 stepping 0.2
    // ends at 3, not 3.1.
    q.x = engine::Clamp(q.x, -clampMovementOnX, clampMovementOnX);
    h.SetPosition(q);
    if (canGoForward) {
        float speed = isMovingForwardAutomatically ? forwardSpeed * 1.7f : forwardSpeed;
        h.Translate(Vec3(0, 0, speed * dt));
    }
}

RunOutcome* SnakeController::Outcome() const {
    return Object().GetComponent<RunOutcome>();
}

void SnakeController::FollowSegments(float dt) {
    if (segments.empty()) return;
    // The share of the gap closed this frame: at 60 frames a second and a rate of 10 it is about
    // 1/6. The clamp below keeps a long frame from overshooting: 0.2 s would give 2, and is held
    // to 1.
    const float blend = dt * delayedOnX;
    const float t = engine::Clamp01(blend);
    const float m = maxDistanceOnXBetweenParts;
    const float d = segmentDistance;
    const engine::Transform& h = head->GetTransform();
    const Vec3 hp = h.Position();

    engine::Transform& first = segments[0]->GetTransform();
    Vec3 p = first.Position();
    p = p + (hp - p) * t;
    // The blend decides x and y, but z is always set exactly one segment distance behind. With the
    // head at x 2, the segment at 0, a blend of 1/6 and a limit of 0.6, x first becomes 0.33 and
    // is then pulled up to 1.4.
    p = Vec3(engine::Clamp(p.x, hp.x - m, hp.x + m), p.y, hp.z - d);
    first.SetPosition(p);
    first.SetRotation(engine::NLerp(first.Rotation(), h.Rotation(), blend));

    // Front to back, because each segment follows the position its predecessor has just taken this
    // frame. Along z the spacing therefore stays exact: at distance 1 the third segment is 3
    // behind the head.
    for (size_t i = 1; i < segments.size(); ++i) {
        engine::Transform& prev = segments[i - 1]->GetTransform();
        engine::Transform& cur = segments[i]->GetTransform();
        const Vec3 q = prev.Position();
        Vec3 s = cur.Position();
        s = s + (Vec3(q.x, q.y, s.z) - s) * t;
        // Here y is held within the same limit as x, so a height change runs down the chain
        // without tearing it apart.
        s = Vec3(engine::Clamp(s.x, q.x - m, q.x + m), engine::Clamp(s.y, q.y - m, q.y + m), q.z - d);
        cur.SetPosition(s);
        cur.SetRotation(engine::NLerp(cur.Rotation(), prev.Rotation(), blend));
    }
}

void SnakeController::StopEnemy() {
    // This arrives on a timer from Start, and the head may be gone by then.
    if (!head) return;
    if (auto* h = head->GetComponent<HeadOfSnake>()) h->canMove = false;
}

engine::Transform* SnakeController::GetHeadTransform() const {
    return head ? &head->GetTransform() : nullptr;
}

std::optional<Vec3> SnakeController::GetPositionOfSegmentFromBehind(int k) const {
    const int count = static_cast<int>(segments.size());
    // Of 5 segments, k = 1 gives the last (index 4) and k = 5 the one behind the head (index 0); 0
    // and 6 give nothing. The head itself is never returned.
    if (k < 1 || k > count) return std::nullopt;
    return segments[static_cast<size_t>(count - k)]->GetTransform().Position();
}

void SnakeController::Grow() {
    VibrationManager::SoftImpact();
    const engine::Transform& self = GetTransform();
    // A snake with only a head has no last segment to grow from, so the controller's own position
    // serves; FollowSegments then draws the new part in behind the head.
    Vec3 base = segments.empty() ? self.Position() : segments.back()->GetTransform().Position();
    engine::SceneObject& seg = CopySegment(base);
    seg.GetTransform().SetPosition(base - self.Forward() * segmentDistance);
    // Appended before the label and the colours are updated, as both read the new length.
    segments.push_back(&seg);
    if (bodyCountText) bodyCountText->UpdateBodyCountText(static_cast<int>(segments.size()) + 1);
    ColorEnemies();
}

void SnakeController::Shrink(engine::SceneObject* objToShrinkFrom) {
    VibrationManager::SoftImpact();
    // Without a given part the cut starts at the second to last, so two segments go: 5 become 3.
    // Fewer than two leave the snake as it is.
    if (!objToShrinkFrom) {
        if (segments.size() < 2) return;
        objToShrinkFrom = segments[segments.size() - 2];
    }
    auto it = std::find(segments.begin(), segments.end(), objToShrinkFrom);
    // A part no longer in the chain, such as one cut off earlier, changes nothing further.
    if (it == segments.end()) return;
    // Cutting the third of 5 segments sheds it and the two behind it, leaving 2 and a label of 3.
    // Only the BodyPart component is destroyed here, not the object, and this must come before the
    // erase drops the references.
    for (auto shed = it; shed != segments.end(); ++shed)
        if (auto* part = (*shed)->GetComponent<BodyPart>()) GetEngine().Destroy(*part);
    segments.erase(it, segments.end());
    if (bodyCountText) bodyCountText->UpdateBodyCountText(static_cast<int>(segments.size()) + 1);
    ColorEnemies();
}

void SnakeController::Shrink(engine::Engine& e, SnakeRemains& remains, engine::SceneObject& objToShrinkFrom) {
    VibrationManager::SoftImpact();
    auto& parts = remains.segments;
    auto it = std::find(parts.begin(), parts.end(), &objToShrinkFrom);
    if (it == parts.end()) return;
    // Remains can hold parts whose objects have since been destroyed, so each reference is tested
    // before use.
    for (auto shed = it; shed != parts.end(); ++shed)
        if (auto* part = *shed ? (*shed)->GetComponent<BodyPart>() : nullptr) e.Destroy(*part);
    parts.erase(it, parts.end());
    if (remains.bodyCountText) remains.bodyCountText->UpdateBodyCountText(static_cast<int>(parts.size()) + 1);
    ColorEnemiesOf(e);
}

void SnakeController::SetPlayerFree(engine::Engine& e) {
    if (links::Player) {
        // With a controller the member version also turns steering back on; without one there is
        // only the head to free.
        links::Player->SetPlayerFree();
    } else if (PlayerRemains && PlayerRemains->owner) {
        e.GetLog().Info("SetPlayerFree");
        FreeHead(PlayerRemains->head);
    }
}

void SnakeController::SetPlayerFree() {
    GetLog().Info("SetPlayerFree");
    canMoveHorizontally = true;
    FreeHead(head);
}

void SnakeController::FreeHead(engine::SceneObject* head) {
    if (!head) return;
    engine::Transform& h = head->GetTransform();
    // Detached with its world pose kept, so the head does not jump, then turned straight before
    // the glide down begins. Once it has no parent, Frozen waits for the finger again.
    h.SetParent(nullptr, true);
    h.SetRotation(engine::IdentityQuat());
    if (auto* hs = head->GetComponent<HeadOfSnake>()) hs->MoveBackDown();
}

void SnakeController::FinishLineMove() {
    // Both flags are needed: the first makes Steers true without a finger, the second keeps Frozen
    // from stopping the snake when the finger is lifted.
    isMovingForwardAutomatically = true;
    bodyPartsFollowRegardless = true;
}

void SnakeController::ShootHead(engine::Transform* targetTransform, bool isLastHole) {
    if (!head || !targetTransform) return;
    engine::Engine& e = GetEngine();
    isShootingHead = true;
    // The camera lets go of the flying head; it gets a new one to follow only when the last hole
    // is shot at with segments left.
    if (links::CameraRig) links::CameraRig->AssignHead(nullptr);

    engine::SceneObject& shot = *head;
    // After the first shot the head is a former segment, so any of these components may be
    // missing.
    if (auto* h = shot.GetComponent<HeadOfSnake>()) e.Destroy(*h);
    if (auto* b = shot.GetComponent<engine::PhysicsBody>()) e.Destroy(*b);
    if (auto* c = shot.GetComponent<engine::Collider>()) {
        c->SetEnabled(false); // gone from contacts at once, though the components go at the frame's end
        e.Destroy(*c);
    }
    shot.AddComponent<ParabolicJump>()->StartJumping(targetTransform);

    if (!segments.empty()) {
        engine::SceneObject& next = *segments.front();
        if (engine::Transform* label = shot.GetTransform().Child(0)) {
            // Read before the label changes parent: keeping the world pose alters the local
            // position, which is then restored so the label sits on the new head as on the old.
            engine::Vec3 lp = label->LocalPosition();
            label->SetParent(&next.GetTransform(), true);
            if (engine::Transform* moved = next.GetTransform().Child(0)) moved->SetLocalPosition(lp);
        }
        // The rest of the face (the eyes) goes on too, sitting on the new head as it sat on the old.
        while (engine::Transform* rest = shot.GetTransform().Child(0))
            rest->SetParent(&next.GetTransform(), false);
        // No + 1 here: the front segment is still in the list but is about to be the head. With 3
        // segments left the snake is a head and 2 segments, 3 in all.
        if (bodyCountText) bodyCountText->UpdateBodyCountText(static_cast<int>(segments.size()));
        head = &next;
        head->SetName(std::string(names::kHead));
        segments.erase(segments.begin());
        if (isLastHole && links::CameraRig) links::CameraRig->AssignHead(&head->GetTransform());
        return;
    }

    // The last part: the level is won, and the snake's frame step ends for good.
    if (engine::Transform* label = head->GetTransform().Child(0)) label->Object().SetActive(false);
    if (RunOutcome* outcome = Outcome()) outcome->Won(*targetTransform, head->GetTransform().Position());
    e.Destroy(*this);
}

void SnakeController::GameOver() {
    VibrationManager::Error();
    // Reported while the head is still at hand. Another hit before the frame ends reports the loss
    // again, which RunOutcome allows for.
    if (RunOutcome* outcome = Outcome())
        outcome->Lost(head ? std::optional(head->GetTransform().Position()) : std::nullopt);
    // Destruction takes effect at the frame's end, so a second call in the same frame can find the
    // controller already marked.
    if (!IsDestroyed()) GetEngine().Destroy(*this);
}

void SnakeController::ColorEnemies() {
    ColorEnemiesOf(GetEngine());
}

void SnakeController::ColorEnemiesOf(engine::Engine& e) {
    for (SnakeController* c : e.Lists().Of<SnakeController>().Items()) c->ColorEnemy();
}

namespace {

// The mesh may sit on the object itself or on a child; the object's own comes first. Null when
// there is neither, which callers test for.
engine::MeshRenderer* RendererOf(engine::SceneObject& o) {
    if (auto* r = o.GetComponent<engine::MeshRenderer>()) return r;
    return o.GetComponentInChildren<engine::MeshRenderer>();
}

} // namespace

std::optional<bool> SnakeController::StrongerThanPlayer() const {
    // An enemy whose Start has not run yet has no head, so the painting loop in another snake's
    // Start passes over it.
    if (this == links::Player || !head) return std::nullopt;
    // The player's length: its controller's, or after the win or the loss what its snake had left.
    size_t playerLength = 0;
    if (links::Player)
        playerLength = links::Player->segments.size();
    else if (PlayerRemains && PlayerRemains->owner)
        playerLength = PlayerRemains->segments.size();
    else
        return std::nullopt;
    // Heads are left out on both sides. Equal length does not count as stronger: 5 segments
    // against 5 give false, 6 against 5 true.
    return segments.size() > playerLength;
}

void SnakeController::ColorEnemy() {
    const std::optional<bool> stronger = StrongerThanPlayer();
    if (!stronger) return;
    Paint(*stronger);
    // The tag is written both ways, so an enemy the player has outgrown stops blocking, and one
    // that is longer again after a cut blocks once more.
    const std::string_view tag = *stronger ? names::kCannotGoThrough : names::kUntagged;
    head->SetTag(std::string(tag));
    for (engine::SceneObject* seg : segments) seg->SetTag(std::string(tag));
}

void SnakeController::Paint(bool stronger) {
    const engine::MaterialRef& material = stronger ? enemyBadColor : enemyGoodColor;
    // The head must exist here; callers make sure by painting only after StrongerThanPlayer has
    // returned a value.
    if (auto* r = RendererOf(*head)) r->SetSharedMaterial(material);
    for (engine::SceneObject* seg : segments)
        if (auto* r = RendererOf(*seg)) r->SetSharedMaterial(material);
    if (!bodyCountText) return;
    // Climbs up to two levels above the text so that the search below also finds images beside it.
    // With no parent at all the text's own object is the root.
    engine::Transform* labelRoot = bodyCountText->GetTransform().Parent();
    if (labelRoot && labelRoot->Parent()) labelRoot = labelRoot->Parent();
    if (!labelRoot) labelRoot = &bodyCountText->GetTransform();
    for (engine::ImageWidget* image : labelRoot->Object().GetComponentsInChildren<engine::ImageWidget>()) {
        if (image->Object().Name() == names::kArrow)
            image->color = stronger ? badColorDark : goodColorDark;
        else
            image->color = stronger ? badColor : goodColor;
    }
}

} // namespace game
