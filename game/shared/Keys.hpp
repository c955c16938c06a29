#pragma once
// The names of the game's stored progress in the settings store. Each key is
// written here once; everything else reads and writes through these.
#include <string_view>

namespace game::keys {

inline constexpr std::string_view kMoney = "Money";
inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kCurrentLevel = "Current_Level";
inline constexpr std::string_view kLength = "Length";
inline constexpr std::string_view kLengthLevel = "LengthLevel";
inline constexpr std::string_view kIncome = "Income";
inline constexpr std::string_view kIncomeLevel = "IncomeLevel";
inline constexpr std::string_view kAdsRemoved = "rrr";
// The player's switches of the settings panel.
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kVibration = "Vibration";

} // namespace game::keys
