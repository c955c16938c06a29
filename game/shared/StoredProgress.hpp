#pragma once
// The game's progress between runs: the ten stored keys (names in game/shared/Keys.hpp)
// with the default each read uses and the range it is read into. Every read and
// write goes through the settings store; nothing else is saved.
#include <limits>
#include <string_view>

#include "game/shared/Keys.hpp"

namespace engine {
class SettingsStore;
}

namespace game {

class StoredProgress {
public:
    struct Key {
        std::string_view name;
        int defaultValue;
        // What play can reach, with a margin: an edited or damaged file may hold anything, and a value
        // outside would hang the loading scene, build a snake without end or overflow a sum.
        int lowest;
        int highest;
    };
    static constexpr int kAnyLow = std::numeric_limits<int>::min(),
                         kAnyHigh = std::numeric_limits<int>::max();

    // A level a minute for nineteen years; + 1 and the offer's sums stay far inside 32 bits.
    static constexpr int kMaxLevels = 10'000'000;
    // The player's snake is built part by part and each part costs memory and time every frame, about in
    // proportion: at 2,000 parts (2,000 length levels with the shipped curve) a frame and the memory are
    // still a small share of a phone's (README, "Long snakes").
    static constexpr int kMaxLengthLevel = 2000;
    static constexpr int kMaxLength = 2000;
    // Income only adds to the offer (a saturating sum): 100,000 levels of it.
    static constexpr int kMaxIncomeLevel = 100'000;

    // The balance has no bounds of its own: AddMoney saturates, and callers keep it from going below 0.
    static constexpr Key kMoney{keys::kMoney, 0, kAnyLow, kAnyHigh};
    static constexpr Key kLevel{keys::kLevel, 1, 1, kMaxLevels + 1}; // the level being played, from 1
    static constexpr Key kCurrentLevel{keys::kCurrentLevel, 0, 0,
                                       kMaxLevels}; // levels won, from 0: picks the scene
    static constexpr Key kLength{keys::kLength, 1, 1, kMaxLength};
    static constexpr Key kLengthLevel{keys::kLengthLevel, 1, 1, kMaxLengthLevel};
    static constexpr Key kIncome{keys::kIncome, 0, 0, kAnyHigh};
    static constexpr Key kIncomeLevel{keys::kIncomeLevel, 1, 1, kMaxIncomeLevel};
    // Ads are off exactly when it is 1; any other value leaves them on.
    static constexpr Key kAdsRemoved{keys::kAdsRemoved, 0, kAnyLow, kAnyHigh};
    // The settings panel's switches: 1 on, 0 off.
    static constexpr Key kSound{keys::kSound, 1, 0, 1};
    static constexpr Key kVibration{keys::kVibration, 1, 0, 1};

    // The stored value brought into the key's range, or the key's default when absent; a value that had to
    // be changed is named in one error line, the first time.
    static int Read(const engine::SettingsStore& store, Key key);
    static void Write(engine::SettingsStore& store, Key key, int value);
    // Reads with the default and writes that value plus one (held at the top of the range).
    static void Increment(engine::SettingsStore& store, Key key);
};

} // namespace game
