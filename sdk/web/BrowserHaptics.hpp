#pragma once
// The browser's haptics: the Vibration API (navigator.vibrate), which knows only on
// and off in milliseconds. A constant vibration is one pulse of its duration (the
// strength is the phone's own), a preset a pattern of pulses as long as the desktop
// stand-in's. Where the page cannot vibrate (no API, or a desktop browser) it is
// silent, and a vibration still plays for its time, so the game's haptics behave
// alike on every phone. Each play is one debug line, as on the desktop.
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "sdk/Haptics.hpp"

namespace sdk {

class BrowserHaptics final : public Haptics {
public:
    // log must outlive this.
    explicit BrowserHaptics(engine::Log& log) : log_(log) {}

    void PlayConstant(float amplitude, float frequency, float duration) override;
    void PlayPreset(HapticPreset preset) override;
    // Until the last pattern's time has gone by on the page's clock.
    bool IsPlaying() const override;

    // Milliseconds on, off, on, ... as navigator.vibrate takes them.
    static std::vector<int> Pattern(HapticPreset preset);

private:
    void Play(const std::string& description, const std::vector<int>& pattern);

    engine::Log& log_;
    double until_ = 0; // the page's clock, ms
};

} // namespace sdk
