/*
 * Logs each haptic and models its length as a count of frames. Both play calls end in Play, which
 * sets the countdown that Tick lowers by one; a new play replaces the one still running.
 */
#include "sdk/desktop/DesktopHaptics.hpp"

#include <algorithm>
#include <cmath>

namespace sdk {

namespace {

// Play divides by this, so zero, negative and NaN times fall back to 60 Hz.
float Valid(float frameTime) {
    return frameTime > 0 ? frameTime : 1.0f / 60.0f;
}

} // namespace

DesktopHaptics::DesktopHaptics(engine::Log& log, float frameTime) : log_(log), frameTime_(Valid(frameTime)) {}

void DesktopHaptics::PlayConstant(float amplitude, float frequency, float duration) {
    amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    frequency = std::clamp(frequency, 0.0f, 1.0f);
    duration = std::max(duration, 0.0f);
    Play(HapticConstantText(amplitude, frequency, duration), duration);
}

void DesktopHaptics::PlayPreset(HapticPreset preset) {
    const float duration = preset == HapticPreset::Success   ? kSuccessSeconds
                           : preset == HapticPreset::Warning ? kWarningSeconds
                                                             : kFailureSeconds;
    Play(HapticPresetText(preset), duration);
}

// At 1/60 s per frame, 0.15 s gives ceil(9 - 0.001) = 9 frames. A zero duration gives 0, so it is
// logged and counted but never shows as playing.
void DesktopHaptics::Play(std::string description, float duration) {
    log_.Debug(description);
    description_ = std::move(description);
    // Whole frames, at least the duration; the slack keeps 0.1 s at 20 Hz at 2 frames.
    framesLeft_ = static_cast<int>(std::ceil(duration / frameTime_ - 1e-3f));
    ++plays_;
}

void DesktopHaptics::Tick(float dt) {
    frameTime_ = Valid(dt);
    if (framesLeft_ > 0) --framesLeft_;
}

std::optional<DesktopHaptics::Playing> DesktopHaptics::Current() const {
    if (!IsPlaying()) return std::nullopt;
    return Playing{description_, framesLeft_};
}

} // namespace sdk
