#pragma once
// Runs work a number of frames from now, so the desktop stand-ins take frames, never
// wall-clock time, to load and fetch. Schedule is thread-safe; Tick runs on the main
// thread once per frame.
#include <functional>
#include <mutex>
#include <vector>

namespace sdk {

class FrameScheduler {
public:
    // fn runs during the frames-th Tick from now; 0 and 1 both mean the next Tick.
    void Schedule(int frames, std::function<void()> fn);

    // Runs what is due, in the order it was scheduled. Work scheduled while running
    // counts its frames from the next Tick.
    void Tick();

    size_t Pending() const;

private:
    struct Item {
        int framesLeft;
        std::function<void()> fn;
    };
    mutable std::mutex mutex_;
    std::vector<Item> items_;
};

} // namespace sdk
