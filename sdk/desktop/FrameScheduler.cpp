#include "sdk/desktop/FrameScheduler.hpp"

#include <algorithm>

namespace sdk {

void FrameScheduler::Schedule(int frames, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    items_.push_back({std::max(frames, 1), std::move(fn)});
}

void FrameScheduler::Tick() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        std::vector<Item> waiting;
        for (auto& item : items_) {
            if (--item.framesLeft <= 0)
                due.push_back(std::move(item.fn));
            else
                waiting.push_back(std::move(item));
        }
        items_.swap(waiting);
    }
    // Outside the lock: due work may schedule more, or be scheduled from a worker.
    for (auto& fn : due) fn();
}

size_t FrameScheduler::Pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

} // namespace sdk
