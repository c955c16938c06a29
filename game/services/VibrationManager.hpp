#pragma once
// Haptic feedback: a light soft impact for ordinary events and a failure
// pattern for bad outcomes. The manager decides whether anything plays: never
// while haptics are off, and never over a haptic that is still playing.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "game/shared/Links.hpp"

namespace game {

class VibrationManager : public engine::Component {
public:
    bool canVibrate = true;

    void Fields(engine::FieldVisitor& v) override { v.Visit("canVibrate", canVibrate); }
    static const engine::AutoRegistration registration;
    void OnCreate() override;

    void Vibr_SoftImpact();
    void Vibr_Error();
    // Turns haptics on (the settings panel's switch, which also turns them off; a manager made
    // while the stored switch is off starts off).
    void CanVibrate() { canVibrate = true; }

    // For callers: the current manager's pulse, or nothing when there is none.
    static void SoftImpact() {
        if (links::Haptics) links::Haptics->Vibr_SoftImpact();
    }
    static void Error() {
        if (links::Haptics) links::Haptics->Vibr_Error();
    }
};

} // namespace game
