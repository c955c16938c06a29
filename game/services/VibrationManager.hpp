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

    void PlaySoftImpact(); // known to scenes as "Vibr_SoftImpact"
    void PlayError();      // known to scenes as "Vibr_Error"
    // Turns haptics on (the settings panel's switch, which also turns them off; a manager made
    // while the stored switch is off starts off).
    void TurnOn() { canVibrate = true; } // known to scenes as "CanVibrate"

    // For callers: the current manager's pulse, or nothing when there is none.
    static void SoftImpact() {
        if (links::Haptics) links::Haptics->PlaySoftImpact();
    }
    static void Error() {
        if (links::Haptics) links::Haptics->PlayError();
    }
};

} // namespace game
