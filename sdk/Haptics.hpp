#pragma once
// Haptics package contract. Calls on the main thread; nothing is reported back.
#include <string>
#include <string_view>

namespace sdk {

enum class HapticPreset { Success, Warning, Failure };

std::string_view HapticPresetName(HapticPreset preset);

// The debug line a platform writes for each vibration it plays, the same on every platform, so a
// run's haptics read alike wherever it played. Values as played (already clamped).
std::string HapticConstantText(float amplitude, float frequency, float duration);
std::string HapticPresetText(HapticPreset preset);

class Haptics {
public:
    virtual ~Haptics() = default;
    // A steady vibration; amplitude and frequency normalised to [0, 1], duration in
    // seconds. Replaces whatever is playing.
    virtual void PlayConstant(float amplitude, float frequency, float duration) = 0;
    // The package's pattern for the preset. Replaces whatever is playing.
    virtual void PlayPreset(HapticPreset preset) = 0;
    virtual bool IsPlaying() const = 0;
};

inline std::string_view HapticPresetName(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Success:
        return "Success";
    case HapticPreset::Warning:
        return "Warning";
    case HapticPreset::Failure:
        return "Failure";
    }
    return "Failure";
}

} // namespace sdk
