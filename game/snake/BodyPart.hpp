#pragma once
// The component on every body segment: how obstacles cut the tail and how the
// player's head eats an enemy part by part.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class SnakeController;

class BodyPart : public engine::Component {
public:
    SnakeController* snakeController = nullptr;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
