#pragma once
// Hands work from any thread to the main thread. Posting is thread-safe; the
// engine drains the queue once per frame, before Start and physics, so SDK
// notifications never run in the middle of the game's own steps.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    void Post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }

    // Runs everything posted before the call. Work posted while draining waits
    // for the next drain, so a notification that posts another cannot loop.
    void Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(pending_);
        }
        for (auto& fn : batch) fn();
    }

    size_t Pending() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

} // namespace engine
