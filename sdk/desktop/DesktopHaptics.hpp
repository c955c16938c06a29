#pragma once
// Desktop stand-in for the haptics package: each play is one debug log line and counts as
// playing for its duration, in whole frames of the frame time it was last told.
#include "engine/core/Log.hpp"
#include "sdk/Haptics.hpp"

#include <optional>
#include <string>

namespace sdk {

class DesktopHaptics final : public Haptics {
public:
    // How long each preset pattern plays, seconds.
    static constexpr float kSuccessSeconds = 0.15f;
    static constexpr float kWarningSeconds = 0.25f;
    static constexpr float kFailureSeconds = 0.4f;

    explicit DesktopHaptics(engine::Log& log, float frameTime = 1.0f / 60.0f);

    void PlayConstant(float amplitude, float frequency, float duration) override;
    void PlayPreset(HapticPreset preset) override;
    bool IsPlaying() const override { return framesLeft_ > 0; }

    // One frame of dt seconds; later plays are counted in frames of dt.
    void Tick(float dt);

    struct Playing {
        std::string description; // the text of its log line
        int framesLeft;
    };
    // What is playing, for the host to show.
    std::optional<Playing> Current() const;
    // How many haptics have played since the stand-in was made.
    int Plays() const { return plays_; }

private:
    void Play(std::string description, float duration);

    engine::Log& log_;
    float frameTime_;
    std::string description_;
    int framesLeft_ = 0;
    int plays_ = 0;
};

} // namespace sdk
