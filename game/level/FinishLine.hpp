#pragma once
// On each level-end piece: the player's head passing plays the piece's
// multiplier label and is shot into the piece's next hole; the last piece of the
// row takes every part that is left.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class Animation;
}

namespace game {

class FinishLine : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    int UsedHoles() const { return tempHoldeIndex; }
    engine::Transform* Holes() const { return holes; }
    // The multiplier of the level-end piece a hole sits in: its label's, two levels up; 1 without one.
    static int MultiplierOfHole(const engine::Transform& hole);
    // The multiplier a level-end piece's label stands for ("X7" is 7, "X10" is 10).
    static int MultiplierOfLabel(const std::string& label);

private:
    bool IsLastPiece() const;

    engine::Ref<engine::Animation> textAnim;
    engine::Ref<engine::Transform> holes;
    int tempHoldeIndex = 0;
};

} // namespace game
