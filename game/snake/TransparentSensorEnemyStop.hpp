#pragma once
// An invisible volume on the track that stops every enemy head entering it.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class TransparentSensorEnemyStop : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
