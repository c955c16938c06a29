#pragma once
// Keeps a window's frame loop from spinning the processor. Vsync holds frames to
// the display where the driver honours it; where it does not (software GL, a
// virtual X server) the pacer caps frames at the display's rate, sleeping what is
// left of each period. While the game is paused in the background it waits for
// the window's next event instead. Headless runs have no pacer. Time and waiting
// come through a Clock, so tests can drive them.

namespace engine {

class FramePacer {
public:
    class Clock {
    public:
        virtual ~Clock() = default;
        // Seconds on a steady clock.
        virtual double Now() = 0;
        virtual void Sleep(double seconds) = 0;
        // Returns once an event is waiting (without taking it), or after maxSeconds.
        virtual void WaitForEvent(double maxSeconds) = 0;
    };

    static constexpr double kDefaultRate = 60; // Hz, for a display that does not say
    // Longest wait while paused; an event (the window shown again, closed) ends it sooner.
    static constexpr double kIdleWait = 0.1;

    // refreshRate: the display's, in Hz; 0 or less means kDefaultRate. The clock outlives the pacer.
    FramePacer(Clock& clock, double refreshRate);

    // After a frame is shown: sleeps until a period has passed since the last one was shown (at once
    // when vsync already held it that long). The period starts afresh after a frame that took longer.
    void FrameShown();
    // Once a paused loop's turn: waits for the next event, at most kIdleWait.
    void Idle();

    double Period() const { return period_; }

private:
    Clock& clock_;
    double period_;
    bool shownBefore_ = false;
    double lastShown_ = 0;
};

} // namespace engine
