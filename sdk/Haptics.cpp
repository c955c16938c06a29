/*
 * Formats the shared debug lines for steady and preset vibrations.
 */
#include "sdk/Haptics.hpp"

#include <cstdio>

namespace sdk {

std::string HapticConstantText(float amplitude, float frequency, float duration) {
    char text[96];
    // snprintf cuts the text at 95 characters plus the terminator, whatever the values.
    std::snprintf(text, sizeof text, "haptic constant amplitude=%.2f frequency=%.2f duration=%.3f", amplitude,
                  frequency, duration);
    return text;
}

std::string HapticPresetText(HapticPreset preset) {
    return "haptic preset " + std::string(HapticPresetName(preset));
}

} // namespace sdk
