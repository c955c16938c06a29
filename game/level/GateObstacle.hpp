#pragma once
// One gate of a gate group: its signed value grows the player's snake or cuts
// it that many segments from the tail. The first pass of the player's head
// consumes the whole group.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Material.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class MeshRenderer;
class TextLabel3D;
} // namespace engine

namespace game {

class GateObstacle : public engine::Component {
public:
    engine::Ref<engine::TextLabel3D> valueText;
    int value = 0;
    engine::Ref<engine::MeshRenderer> gateMesh;
    engine::Ref<engine::MeshRenderer> gateMesh2;
    engine::MaterialRef gateGoodMat;
    engine::MaterialRef gateBadMat;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
