#pragma once
// The game's progress between runs: the eight stored keys (names in game/Keys.hpp)
// with the default each read uses. Every read and write goes through the settings
// store; nothing else is saved.
#include <string_view>

#include "game/Keys.hpp"

namespace engine {
class SettingsStore;
}

namespace game {

class StoredProgress {
public:
    struct Key {
        std::string_view name;
        int defaultValue;
    };

    static constexpr Key kMoney{keys::kMoney, 0};
    static constexpr Key kLevel{keys::kLevel, 1};               // the level being played, from 1
    static constexpr Key kCurrentLevel{keys::kCurrentLevel, 0}; // levels won, from 0: picks the scene
    static constexpr Key kLength{keys::kLength, 1};
    static constexpr Key kLengthLevel{keys::kLengthLevel, 1};
    static constexpr Key kIncome{keys::kIncome, 0};
    static constexpr Key kIncomeLevel{keys::kIncomeLevel, 1};
    static constexpr Key kAdsRemoved{keys::kAdsRemoved, 0};

    // The stored value, or the key's default when absent.
    static int Read(const engine::SettingsStore& store, Key key);
    static void Write(engine::SettingsStore& store, Key key, int value);
    // Reads with the default and writes that value plus one (held at the 32-bit limit).
    static void Increment(engine::SettingsStore& store, Key key);
};

} // namespace game
