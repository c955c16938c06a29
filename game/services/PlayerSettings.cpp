/*
 * Keeps each switch in the settings store as 1 or 0 and, when one is set, passes the new value on
 * in the same call to whatever obeys it. Questions go back to the store each time, so no second
 * copy here can fall out of step.
 */
#include "game/services/PlayerSettings.hpp"

#include "engine/audio/Audio.hpp"
#include "engine/core/Engine.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"

namespace game {

bool PlayerSettings::SoundOn(const engine::SettingsStore& store) {
    return StoredProgress::Read(store, StoredProgress::kSound) == 1;
}

bool PlayerSettings::VibrationOn(const engine::SettingsStore& store) {
    return StoredProgress::Read(store, StoredProgress::kVibration) == 1;
}

void PlayerSettings::SetSound(engine::Engine& engine, bool on) {
    StoredProgress::Write(engine::Settings(engine), StoredProgress::kSound, on ? 1 : 0);
    engine.GetAudio().SetMuted(!on);
}

void PlayerSettings::SetVibration(engine::Engine& engine, bool on) {
    StoredProgress::Write(engine::Settings(engine), StoredProgress::kVibration, on ? 1 : 0);
    if (VibrationManager* v = links::Haptics) {
        if (on)
            v->TurnOn();
        else
            v->canVibrate = false;
    }
}

void PlayerSettings::ApplySound(engine::Engine& engine) {
    // The engine takes the opposite sense: a stored 1 gives SetMuted(false), and any other value
    // mutes.
    engine.GetAudio().SetMuted(!SoundOn(engine::Settings(engine)));
}

} // namespace game
