/*
 * Plays two haptics through the SDK, each behind the same checks: the switch is on, a haptics
 * service exists, and nothing is playing. A request that fails one is dropped, not queued for
 * later. Each manager created takes over links::Haptics, through which the static callers and the
 * settings switch reach it.
 */
#include "game/services/VibrationManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/services/PlayerSettings.hpp"
#include "game/shared/Links.hpp"
#include "sdk/Services.hpp"

namespace game {

const engine::AutoRegistration VibrationManager::registration{[](engine::ComponentRegistry& r) {
    r.Register<VibrationManager>("VibrationManager")
        .Op("Vibr_SoftImpact", &VibrationManager::PlaySoftImpact)
        .Op("Vibr_Error", &VibrationManager::PlayError)
        .Op("CanVibrate", &VibrationManager::TurnOn);
}};

// The stored switch can only turn haptics off here: with 1 stored, a canVibrate that is already
// false stays false.
void VibrationManager::OnCreate() {
    links::Haptics = this;
    // The player's switch, from the settings panel of an earlier run.
    if (!PlayerSettings::VibrationOn(engine::Settings(GetEngine()))) canVibrate = false;
}

namespace {
sdk::Haptics* HapticsOf(engine::Engine& e) {
    auto* services = e.Service<sdk::Services>();
    return services ? &services->GetHaptics() : nullptr;
}
} // namespace

void VibrationManager::PlaySoftImpact() {
    if (!canVibrate) return;
    sdk::Haptics* h = HapticsOf(GetEngine());
    if (!h || h->IsPlaying()) return;
    h->PlayConstant(0.3f, 0.3f, 0.09f);
}

void VibrationManager::PlayError() {
    if (!canVibrate) return;
    sdk::Haptics* h = HapticsOf(GetEngine());
    if (!h || h->IsPlaying()) return;
    h->PlayPreset(sdk::HapticPreset::Failure);
}

} // namespace game
