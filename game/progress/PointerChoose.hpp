#pragma once
// A multiplier pointer moved by its own clip; the value under it is authored or
// animated. Nothing in the game asks for it: the payout does not use it.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class Animation;
}

namespace game {

class PointerChoose : public engine::Component {
public:
    engine::Ref<engine::Animation> multiplierAnim; // plays the highlight of the chosen zone

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;

    // Stops the pointer where it is, highlights its zone ("MultiplierX" and the value) and returns the value.
    int GetMultiplierValue();

private:
    int tempMultiplierValue = 0; // authored or driven by a clip, never written by code
};

} // namespace game
