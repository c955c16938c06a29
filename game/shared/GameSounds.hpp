#pragma once
// The game's sound effects: their names, by which the game plays them at the
// moment they happen, and their recipes for the engine's synthesiser.
#include <string_view>

#include "engine/audio/Audio.hpp" // so a moment's one line, GetAudio().Play(name), needs no more
#include "engine/ui/Button.hpp"

namespace game::sounds {

inline constexpr std::string_view kGoodGate = "GoodGate";
inline constexpr std::string_view kBadGate = "BadGate";
inline constexpr std::string_view kPickup = "Pickup";
inline constexpr std::string_view kEatPart = "EatPart";
inline constexpr std::string_view kObstacleCut = "ObstacleCut";
inline constexpr std::string_view kGameOver = "GameOver";
inline constexpr std::string_view kFinishShot = "FinishShot"; // a part landing in the finish row
inline constexpr std::string_view kMultiplierReveal = "MultiplierReveal";
inline constexpr std::string_view kCoinsPayIn = "CoinsPayIn";
inline constexpr std::string_view kButtonPress = engine::Button::kPressSound;
inline constexpr std::string_view kUpgradeBought = "UpgradeBought";
inline constexpr std::string_view kUpgradeRefused = "UpgradeRefused";

inline constexpr std::string_view kAll[] = {kGoodGate,    kBadGate,     kPickup,        kEatPart,
                                            kObstacleCut, kGameOver,    kFinishShot,    kMultiplierReveal,
                                            kCoinsPayIn,  kButtonPress, kUpgradeBought, kUpgradeRefused};

// Renders every effect into audio (a few milliseconds, once per engine).
void Define(engine::Audio& audio);

} // namespace game::sounds
