#pragma once
// One gate of a gate group: its signed value grows the player's snake or cuts
// it that many segments from the tail. The first pass of the player's head
// consumes the whole group.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Material.hpp"

namespace engine {
class MeshRenderer;
class TextLabel3D;
} // namespace engine

namespace game {

class GateObstacle : public engine::Component {
public:
    engine::TextLabel3D* valueText = nullptr;
    int value = 0;
    engine::MeshRenderer* gateMesh = nullptr;
    engine::MeshRenderer* gateMesh2 = nullptr;
    engine::MaterialRef gateGoodMat;
    engine::MaterialRef gateBadMat;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
