#pragma once
// A texture tiling that follows an object's length: at start its material's
// tiling along the object grows with its scale in z, so stretched pieces keep
// the texture's size.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class SetTextureSeamlessly : public engine::Component {
public:
    float fixTilingAmountOnX = 0.5f;
    float tilingOnY = 2;
    float textureOffsetOnY = 0;

    void Fields(engine::FieldVisitor& v) override {
        v.Visit("fixTilingAmountOnX", fixTilingAmountOnX);
        v.Visit("tilingOnY", tilingOnY);
        v.Visit("textureOffsetOnY", textureOffsetOnY);
    }
    static const engine::AutoRegistration registration;
    void Start() override;
};

} // namespace game
