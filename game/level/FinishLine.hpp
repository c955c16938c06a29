#pragma once
// On each level-end piece: the player's head passing plays the piece's
// multiplier label and is shot into the piece's next hole; the last piece of the
// row takes every part that is left, several a shot once the whole row is full.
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

    // Once the whole row is full, the last piece takes what is left of a long snake in at most this many
    // more shots, as many parts a shot as that needs: at the finish run's pace of a part every seven
    // frames, under four seconds at any length. A snake that fills the row plus this many parts or fewer
    // goes one part a shot to the end, as a short one does.
    static constexpr int kShotsOnceFull = 32;

private:
    bool IsLastPiece() const;
    // Shoots the head and then, one by one from where it was, the next parts - 1 parts into the next
    // holes; with more than one, the part left at the front moves up to where the first segment was.
    void Shoot(int parts);

    engine::Ref<engine::Animation> textAnim;
    engine::Ref<engine::Transform> holes;
    int tempHoldeIndex = 0;
    int shotsLeftOnceFull = 0; // counts down from kShotsOnceFull once the row is full; 0 before
};

} // namespace game
