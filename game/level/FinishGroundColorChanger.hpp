#pragma once
// On a level-end piece's ground: takes the ground material of the piece's place
// in the row, going round groundMats, so the row's colours alternate.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Material.hpp"

namespace game {

class FinishGroundColorChanger : public engine::Component {
public:
    std::vector<engine::MaterialRef> groundMats;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
};

} // namespace game
