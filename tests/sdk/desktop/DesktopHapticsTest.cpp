/*
 * Checks how the desktop haptics log a vibration and count it down in frames. A play writes one
 * log line and sets the number of frames left; each Tick then uses up a frame until nothing is
 * playing. The frame length comes from the constructor or from an earlier Tick, so one of them has
 * to come before the play.
 */
#include "sdk/desktop/DesktopHaptics.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

namespace sdk {
namespace {

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { log.SetEcho(false); }

    // Frames for which the haptic counts as playing, up to a limit.
    static int FramesPlaying(DesktopHaptics& haptics, float dt) {
        int frames = 0;
        // The limit ends the loop if a haptic never stops, so the test fails on the count and does
        // not hang.
        while (haptics.IsPlaying() && frames < 1000) {
            haptics.Tick(dt);
            ++frames;
        }
        return frames;
    }

    engine::Log log;
};

TEST_F(HapticsTest, AConstantVibrationIsLoggedAndPlaysForWholeFramesOfItsDuration) {
    struct Case {
        float dt, amplitude, frequency, duration;
        int frames;
        const char* line;
    };
    // Durations round up to whole frames: 0.09 s at 60 frames a second is 5.4 frames, so 6, and at
    // 30 it is 2.7, so 3. The last case shows clamping, with amplitude 2.0 logged as 1.00 and
    // frequency -1.0 as 0.00, and a zero duration playing for no frames.
    const Case cases[] = {
        {1.0f / 60, 0.3f, 0.3f, 0.09f, 6, "haptic constant amplitude=0.30 frequency=0.30 duration=0.090"},
        {0.05f, 0.5f, 0.25f, 0.1f, 2, "haptic constant amplitude=0.50 frequency=0.25 duration=0.100"},
        {1.0f / 30, 1.0f, 0.0f, 0.09f, 3, "haptic constant amplitude=1.00 frequency=0.00 duration=0.090"},
        {1.0f / 60, 2.0f, -1.0f, 0.0f, 0, "haptic constant amplitude=1.00 frequency=0.00 duration=0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.ClearLines();
        DesktopHaptics haptics(log);
        // Tells the haptics the frame length before the play, since the duration is turned into
        // frames when the play starts.
        haptics.Tick(c.dt);
        haptics.PlayConstant(c.amplitude, c.frequency, c.duration);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, c.line);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Debug) << "one a play: shown only when verbose";
        EXPECT_EQ(FramesPlaying(haptics, c.dt), c.frames);
    }
}

TEST_F(HapticsTest, TheFailurePresetIsLoggedAndPlaysItsPattern) {
    DesktopHaptics haptics(log, 1.0f / 60);
    EXPECT_FALSE(haptics.Current());
    haptics.PlayPreset(HapticPreset::Failure);
    EXPECT_EQ(log.Lines().back().text, "haptic preset Failure");
    ASSERT_TRUE(haptics.Current());
    EXPECT_EQ(haptics.Current()->description, "haptic preset Failure");
    // At 60 frames a second, 24 frames are 0.4 seconds.
    EXPECT_EQ(FramesPlaying(haptics, 1.0f / 60), 24);
    EXPECT_FALSE(haptics.Current());
}

TEST_F(HapticsTest, ANewPlayReplacesTheOnePlaying) {
    DesktopHaptics haptics(log, 1.0f / 60);
    haptics.PlayConstant(0.3f, 0.3f, 1.0f);
    haptics.Tick(1.0f / 60);
    haptics.PlayConstant(0.3f, 0.3f, 0.05f);
    // The first play had 59 of its 60 frames left. The new one neither adds to them nor waits for
    // them: 0.05 s at 60 frames a second is 3 frames.
    EXPECT_EQ(haptics.Current()->framesLeft, 3);
    EXPECT_EQ(FramesPlaying(haptics, 1.0f / 60), 3);
}

} // namespace
} // namespace sdk
