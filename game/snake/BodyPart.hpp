#pragma once
// The component on every body segment: how obstacles cut the tail and how the
// player's head eats an enemy part by part.
#include <memory>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace game {

class SnakeController;
struct SnakeRemains;

class BodyPart : public engine::Component {
public:
    engine::Ref<SnakeController> snakeController;
    // The snake's chain once its controller is gone.
    std::shared_ptr<SnakeRemains> remains;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // The cut or the bite at this part, by the controller or, once it is gone, on the remains.
    void ShrinkFromHere();
};

} // namespace game
