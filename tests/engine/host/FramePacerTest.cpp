/*
 * Feeds the frame pacer made-up frame times through a fake clock and checks how long it sleeps
 * after each one. The fake's Sleep moves its own time on, so the next frame is measured from the
 * end of the sleep without any real waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/FramePacer.hpp"
#include "tests/engine/host/FakeClock.hpp"

using engine::FramePacer;
using testing_support::FakeClock;

TEST(FramePacer, CapsFramesAtTheDisplayRateOnlyWhenTheyComeEarly) {
    struct Case {
        const char* name;
        double refreshRate;
        std::vector<double> frames; // seconds each frame takes before it is shown, after the first
        std::vector<double> sleeps; // what the pacer sleeps after each of them
    };
    const double p60 = 1.0 / 60;
    // At 60 Hz the period is about 16.67 ms, so a 4 ms frame leaves a sleep of about 12.67 ms.
    // After a 30 ms frame the next 4 ms frame still sleeps 12.67 ms: lost time is not made up.
    const Case cases[] = {
        {"a quick frame sleeps the rest of the period", 60, {0.004, 0.004}, {p60 - 0.004, p60 - 0.004}},
        {"a slow frame does not sleep", 60, {0.020, 0.025}, {0, 0}},
        {"a frame vsync held for the period does not sleep", 60, {p60, p60}, {0, 0}},
        {"after a slow frame the next has a whole period, not a debt", 60, {0.030, 0.004}, {0, p60 - 0.004}},
        {"a display that does not say is taken for 60 Hz", 0, {0.004}, {p60 - 0.004}},
        {"a 144 Hz display gets its own period", 144, {0.002}, {1.0 / 144 - 0.002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FramePacer pacer(clock, c.refreshRate);
        pacer.FrameShown(); // the first frame has nothing to wait for
        EXPECT_TRUE(clock.sleeps.empty());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Stands for the time the frame's work took.
            clock.now += c.frames[i];
            // A frame that is late may add no sleep at all, so the count tells a new entry from an
            // old one; no new entry is read as 0.
            const size_t before = clock.sleeps.size();
            pacer.FrameShown();
            const double slept = clock.sleeps.size() > before ? clock.sleeps.back() : 0;
            // Frame 1 was shown before the loop, so index 0 is frame 2.
            EXPECT_NEAR(slept, c.sleeps[i], 1e-9) << "frame " << i + 2;
        }
        EXPECT_TRUE(clock.waits.empty()) << "only a paused loop waits for events";
    }
}
