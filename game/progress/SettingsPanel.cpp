/*
 * Turns sound and vibration on and off in the stored settings and shows the result on the panel.
 * The store is the only state: a switch reads the current setting, writes the opposite, and Show
 * reads both settings back into the widgets. Opening the panel runs Show through OnEnable, so a
 * change made while it was closed is picked up.
 */
#include "game/progress/SettingsPanel.hpp"

#include "engine/core/Engine.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/services/PlayerSettings.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/GameSounds.hpp"

namespace game {

const engine::AutoRegistration SettingsPanel::registration{[](engine::ComponentRegistry& r) {
    r.Register<SettingsPanel>("SettingsPanel")
        .Op("ShowOrHide", &SettingsPanel::ShowOrHide)
        .Op("Close", &SettingsPanel::Close)
        .Op("SwitchSound", &SettingsPanel::SwitchSound)
        .Op("SwitchVibration", &SettingsPanel::SwitchVibration);
}};

void SettingsPanel::Fields(engine::FieldVisitor& v) {
    v.Visit("soundState", soundState);
    v.Visit("vibrationState", vibrationState);
    v.Visit("soundBack", soundBack);
    v.Visit("vibrationBack", vibrationBack);
    v.Visit("onColor", onColor);
    v.Visit("offColor", offColor);
}

void SettingsPanel::OnEnable() {
    Show();
}

void SettingsPanel::ShowOrHide() {
    // Turning the object active is what brings OnEnable, and with it a fresh Show; hiding it
    // leaves the widgets as they are.
    Object().SetActive(!Object().ActiveSelf());
}

void SettingsPanel::Close() {
    Object().SetActive(false);
}

void SettingsPanel::SwitchSound() {
    const bool on = !PlayerSettings::SoundOn(engine::Settings(GetEngine()));
    PlayerSettings::SetSound(GetEngine(), on);
    // The button's click went unheard while muted.
    if (on) GetAudio().Play(sounds::kButtonPress);
    Show();
}

void SettingsPanel::SwitchVibration() {
    const bool on = !PlayerSettings::VibrationOn(engine::Settings(GetEngine()));
    PlayerSettings::SetVibration(GetEngine(), on);
    if (on) VibrationManager::SoftImpact();
    Show();
}

void SettingsPanel::Show() {
    // One rule paints both switches: the word and the background colour follow the setting, and a
    // widget left unbound is skipped on its own.
    auto show = [&](bool on, engine::TextWidget* state, engine::ImageWidget* back) {
        if (state) state->text = on ? "ON" : "OFF";
        if (back) back->color = on ? onColor : offColor;
    };
    show(PlayerSettings::SoundOn(engine::Settings(GetEngine())), soundState, soundBack);
    show(PlayerSettings::VibrationOn(engine::Settings(GetEngine())), vibrationState, vibrationBack);
}

} // namespace game
