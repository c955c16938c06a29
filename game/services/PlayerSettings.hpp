#pragma once
// The player's two switches, sound and haptics: stored under "Sound" and
// "Vibration" (1 on, the default; 0 off) and obeyed from the moment they change.
namespace engine {
class Engine;
class SettingsStore;
} // namespace engine

namespace game {

class PlayerSettings {
public:
    static bool SoundOn(const engine::SettingsStore& store);
    static bool VibrationOn(const engine::SettingsStore& store);

    // Stores the switch and mutes or unmutes the engine's sound at once.
    static void SetSound(engine::Engine& engine, bool on);
    // Stores the switch and turns the haptics manager's switch at once; a manager made later reads it.
    static void SetVibration(engine::Engine& engine, bool on);

    // The stored sound switch on the engine's sound: at start-up, before anything plays.
    static void ApplySound(engine::Engine& engine);
};

} // namespace game
