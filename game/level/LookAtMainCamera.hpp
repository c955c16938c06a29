#pragma once
// A billboard for labels: each frame turns its object to face away from the
// main camera, which makes a text label read the right way round.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace game {

class LookAtMainCamera : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::Transform> mainCam;
};

} // namespace game
