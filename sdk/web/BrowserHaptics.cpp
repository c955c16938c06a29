/*
 * Turns each vibration into a list of on and off milliseconds for navigator.vibrate. Both public
 * plays end in Play, which logs, starts the pattern and sets until_, the time IsPlaying compares
 * with the page's clock.
 */
#include "sdk/web/BrowserHaptics.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sdk {

// clang-format off
EM_JS(void, snakedash_vibrate, (const int* pattern, int count), {
    if (typeof navigator.vibrate !== "function") return;
    navigator.vibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count)));
});
// clang-format on

std::vector<int> BrowserHaptics::Pattern(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Success:
        return {50, 50, 50}; // 0.15 s
    case HapticPreset::Warning:
        return {100, 50, 100}; // 0.25 s
    case HapticPreset::Failure:
        return {150, 100, 150}; // 0.4 s
    }
    return {150, 100, 150};
}

void BrowserHaptics::PlayConstant(float amplitude, float frequency, float duration) {
    // Amplitude and frequency reach only the log line; the pattern carries the duration alone.
    amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    frequency = std::clamp(frequency, 0.0f, 1.0f);
    duration = std::max(duration, 0.0f);
    // Seconds become whole milliseconds, 0.25 giving 250. At least 1 is sent, because a vibrate
    // call of 0 would cancel instead of pulse.
    Play(HapticConstantText(amplitude, frequency, duration),
         {std::max(1, static_cast<int>(std::lround(duration * 1000.0f)))});
}

void BrowserHaptics::PlayPreset(HapticPreset preset) {
    Play(HapticPresetText(preset), Pattern(preset));
}

bool BrowserHaptics::IsPlaying() const {
    return emscripten_get_now() < until_;
}

void BrowserHaptics::Play(const std::string& description, const std::vector<int>& pattern) {
    log_.Debug(description);
    snakedash_vibrate(pattern.data(), static_cast<int>(pattern.size()));
    // Gaps count too, so Success ends 150 ms from now. A new play replaces the earlier end time.
    until_ = emscripten_get_now() + std::accumulate(pattern.begin(), pattern.end(), 0);
}

} // namespace sdk
