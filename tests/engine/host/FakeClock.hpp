#pragma once
// A frame pacer's clock that never waits: it records each sleep and event wait
// and moves its time on by them, in the order they were asked.
#include <string>
#include <vector>

#include "engine/host/FramePacer.hpp"

namespace testing_support {

class FakeClock final : public engine::FramePacer::Clock {
public:
    double now = 100;
    std::vector<double> sleeps, waits;
    std::string order; // 's' a sleep, 'w' a wait for an event

    double Now() override { return now; }
    void Sleep(double seconds) override {
        sleeps.push_back(seconds);
        order += 's';
        now += seconds;
    }
    void WaitForEvent(double maxSeconds) override {
        waits.push_back(maxSeconds);
        order += 'w';
        now += maxSeconds;
    }
};

} // namespace testing_support
