/*
 * Moves the spawner onto the ground found behind it, then instantiates the level-end pieces as its
 * children and numbers them. The pieces are placed in the spawner's local space, so the whole row
 * follows from where the raycast put it.
 */
#include "game/level/LevelEndSpawner.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "game/shared/Names.hpp"

namespace game {

using engine::Vec3;

const engine::AutoRegistration LevelEndSpawner::registration{
    [](engine::ComponentRegistry& r) { r.Register<LevelEndSpawner>("LevelEndSpawner"); }};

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
    // Only a hit on ground moves the spawner; otherwise it stays where the scene has it. Its
    // height is kept, and a hit at z 100 puts the row's start at z 107.03.
    if (auto hit = engine::Physics(e).Raycast(Vec3(p.x, -0.5f, p.z - 10), -f, 100000.0f);
        hit && names::NameHas(hit->collider->Object(), names::kGround))
        t.SetPosition(Vec3(hit->point.x, p.y, hit->point.z + 7.03f));
    if (!levelEndPrefab) return;
    for (int i = 0; i < spawnThisCountOfLevelEnds; ++i) {
        engine::SceneObject& piece = e.Instantiate(*levelEndPrefab, &t);
        // With a spacing of 4, the first three pieces sit at local z 0, 4 and 8 and read X1, X2
        // and X3.
        piece.GetTransform().SetLocalPosition(Vec3(0, 0, static_cast<float>(i) * spacing));
        engine::Transform& pt = piece.GetTransform();
        // FinishLine::MultiplierOfLabel turns this text back into a number, so the "X" plus number
        // form must stay in step with it.
        if (engine::Transform* label = pt.Find(names::kMultiplierText))
            if (auto* text = label->Object().GetComponent<engine::TextLabel3D>())
                text->text = std::string("X").append(engine::FormatInt(i + 1));
        if (i > 0) {
            if (engine::Transform* g = pt.Find(names::kFinishLineGround)) g->Object().SetActive(false);
            if (engine::Transform* c = pt.Find(names::kMakePlayerMoveToCenter)) c->Object().SetActive(false);
        }
    }
}

} // namespace game
