/*
 * Picks a shared material once, at Start, from the parent's sibling index, so the piece must
 * already have its place in the row by then.
 */
#include "game/level/FinishGroundColorChanger.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"

#include "engine/render/MeshRenderer.hpp"

namespace game {

const engine::AutoRegistration FinishGroundColorChanger::registration{
    [](engine::ComponentRegistry& r) { r.Register<FinishGroundColorChanger>("FinishGroundColorChanger"); }};

void FinishGroundColorChanger::Fields(engine::FieldVisitor& v) {
    v.Visit("groundMats", groundMats);
}

void FinishGroundColorChanger::Start() {
    if (groundMats.empty()) return;
    engine::Transform* parent = GetTransform().Parent();
    // Without a parent the first material is taken; with 2 materials, index 3 gives 3 % 2 = 1.
    const size_t s = parent ? static_cast<size_t>(parent->SiblingIndex()) : 0;
    if (auto* r = GetComponent<engine::MeshRenderer>())
        r->SetSharedMaterial(groundMats[s % groundMats.size()]);
}

} // namespace game
