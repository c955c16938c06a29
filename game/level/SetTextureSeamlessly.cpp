/*
 * Sets the material's tiling and offset once, in Start, from the object's world scale in z at that
 * moment; scaling the object later leaves the texture as it was.
 */
#include "game/level/SetTextureSeamlessly.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace game {

const engine::AutoRegistration SetTextureSeamlessly::registration{
    [](engine::ComponentRegistry& r) { r.Register<SetTextureSeamlessly>("SetTextureSeamlessly"); }};

void SetTextureSeamlessly::Start() {
    auto* r = GetComponent<engine::MeshRenderer>();
    if (!r || !r->sharedMaterial) return;
    const engine::MaterialRef& m = r->GetMaterial();
    // With tilingOnY at 2 and a world scale of 3 in z, the y tiling becomes 6.
    m->tiling = engine::Vec2(fixTilingAmountOnX, tilingOnY * GetTransform().LossyScale().z);
    m->offset = engine::Vec2(0, textureOffsetOnY);
}

} // namespace game
