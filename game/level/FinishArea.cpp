/*
 * Lays out the finish row and reacts to the player's head running through it. LevelEndSpawner
 * creates the pieces under its own transform in row order, and the other parts lean on that order:
 * a piece's sibling index picks its hole group and ground material and tells whether it is the
 * last. The trigger handlers ignore everything but the player's head and pass the movement on to
 * HeadOfSnake or SnakeController::Player.
 */
#include "game/level/FinishArea.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "game/Names.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

using engine::Vec3;

void LevelEndSpawner::Fields(engine::FieldVisitor& v) {
    v.Visit("spawnThisCountOfLevelEnds", spawnThisCountOfLevelEnds);
    v.Visit("levelEndPrefab", levelEndPrefab);
    v.Visit("spacing", spacing);
}

void LevelEndSpawner::Start() {
    engine::Engine& e = GetEngine();
    engine::Transform& t = GetTransform();
    const Vec3 p = t.Position();
    const Vec3 f = t.Forward();
    // The ray starts 10 units back in z at height -0.5 and runs against the spawner's forward. If
    // it hits ground, the spawner moves to 7.03 beyond the hit in z and keeps its own height: a
    // hit at z 200 puts it at 207.03. Otherwise it stays where it was placed.
    if (auto hit = engine::Physics(e).Raycast(Vec3(p.x, -0.5f, p.z - 10), -f, 100000.0f);
        hit && names::NameHas(hit->collider->Object(), names::kGround))
        t.SetPosition(Vec3(hit->point.x, p.y, hit->point.z + 7.03f));
    if (!levelEndPrefab) return;
    for (int i = 0; i < spawnThisCountOfLevelEnds; ++i) {
        engine::SceneObject& piece = e.Instantiate(*levelEndPrefab, &t);
        // Local to the spawner, so the row follows the position set above: with spacing 5 the
        // pieces sit at 0, 5, 10 and so on.
        piece.GetTransform().SetLocalPosition(Vec3(0, 0, static_cast<float>(i) * spacing));
        engine::Transform& pt = piece.GetTransform();
        if (engine::Transform* label = pt.Find(names::kMultiplierText))
            if (auto* text = label->Object().GetComponent<engine::TextLabel3D>())
                text->text = "X" + engine::FormatInt(i + 1);
        if (i > 0) {
            if (engine::Transform* g = pt.Find(names::kFinishLineGround)) g->Object().SetActive(false);
            if (engine::Transform* c = pt.Find(names::kMakePlayerMoveToCenter)) c->Object().SetActive(false);
        }
    }
}

void FinishLine::Fields(engine::FieldVisitor& v) {
    v.Visit("textAnim", textAnim);
    v.Visit("holes", holes);
    v.Visit("tempHoldeIndex", tempHoldeIndex);
}

void FinishLine::Start() {
    engine::Transform* piece = GetTransform().Parent();
    if (!piece) return;
    if (auto* label = piece->Object().GetComponentInChildren<engine::TextLabel3D>())
        textAnim = label->GetComponent<engine::Animation>();
    // Group names count from 1 and sibling indices from 0, so the third piece, index 2, looks for
    // "Holes3". If there is no such child, holes is null and a passing head only plays the label.
    std::string group = std::string(names::kHoles) + engine::FormatInt(piece->SiblingIndex() + 1);
    holes = piece->Find(group);
    if (holes) holes->Object().SetActive(true);
}

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (textAnim && !textAnim->IsPlaying()) textAnim->Play();
    if (!holes || !SnakeController::Player) return;
    const int count = static_cast<int>(holes->ChildCount());
    if (tempHoldeIndex >= count) {
        // A full piece lets the snake run on to the next one. The last piece takes every part
        // that is left: a snake longer than all the holes would otherwise run past the end and
        // the level would never finish.
        if (count == 0 || !IsLastPiece()) return;
        // Filling starts over at the first hole: with 4 holes, the fifth head goes into hole 0
        // again.
        tempHoldeIndex = 0;
    }
    engine::Transform* hole = holes->Child(static_cast<size_t>(tempHoldeIndex));
    // True for the shot that fills the piece, index 3 of 4 holes; worked out before the index
    // moves on.
    const bool last = tempHoldeIndex + 1 >= count;
    ++tempHoldeIndex;
    SnakeController::Player->ShootHead(hole, last);
}

// A piece with no spawner above it counts as the last, so its holes are reused. Under a spawner
// with 10 children, only index 9 passes the test.
bool FinishLine::IsLastPiece() const {
    const engine::Transform* piece = GetTransform().Parent();
    const engine::Transform* spawner = piece ? piece->Parent() : nullptr;
    return !spawner || static_cast<size_t>(piece->SiblingIndex()) + 1 >= spawner->ChildCount();
}

void FinishGroundColorChanger::Fields(engine::FieldVisitor& v) {
    v.Visit("groundMats", groundMats);
}

void FinishGroundColorChanger::Start() {
    // An empty list would make the modulo below divide by zero.
    if (groundMats.empty()) return;
    engine::Transform* parent = GetTransform().Parent();
    const size_t s = parent ? static_cast<size_t>(parent->SiblingIndex()) : 0;
    if (auto* r = GetComponent<engine::MeshRenderer>())
        r->SetSharedMaterial(groundMats[s % groundMats.size()]);
}

void ConfettiSensor::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    if (auto* ps = GetComponent<engine::ParticleSystem>()) ps->Play();
}

void MakePlayerMoveToCenter::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (auto* h = other.Object().GetComponent<HeadOfSnake>())
        h->StartMovingToCenter(GetTransform().Position().x);
    // Goes on the first pass, even when the head has no HeadOfSnake to steer.
    GetEngine().Destroy(Object());
}

void SnakeAnimPositioner::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    // Nothing is switched off or destroyed here, so a later pass calls the head again.
    if (auto* h = other.Object().GetComponent<HeadOfSnake>()) h->MoveToAnimPositioner(&GetTransform());
}

} // namespace game
