/*
 * Hands out the behaviour's values in two stages: a successful fetch stages them, and Activate
 * makes them the ones GetString reads. Tick ends fetches once their frames have passed. The mutex
 * guards the fetch record, both value sets and the count, and completions are posted to the
 * main-thread queue after it is released.
 */
#include "sdk/desktop/DesktopRemoteConfig.hpp"

namespace sdk {

DesktopRemoteConfig::DesktopRemoteConfig(const RemoteConfigBehaviour& behaviour, const NetworkStatus& network,
                                         engine::MainThreadQueue& queue, TimeSource clock)
    : behaviour_(behaviour), network_(network), queue_(queue), clock_(std::move(clock)) {}

FetchTask DesktopRemoteConfig::Fetch(std::chrono::seconds cacheExpiration,
                                     std::function<void(const FetchTask&)> onDone) {
    FetchTask task;
    bool cached = false;
    {
        std::lock_guard lock(mutex_);
        ++fetchCount_;
        // Only the first fetch shows Pending; later ones leave the previous outcome in place until
        // they end.
        if (info_.lastFetchStatus == FetchStatus::NoFetchYet) info_.lastFetchStatus = FetchStatus::Pending;
        // Zero expiration forces a real fetch. With 3600 s and a success 100 s ago, 100 < 3600, so
        // the cache answers.
        cached = cacheExpiration.count() > 0 && lastSuccess_ && clock_() - *lastSuccess_ < cacheExpiration;
    }
    // A fresh cache answers at the next frame without asking the server.
    scheduler_.Schedule(cached ? 1 : behaviour_.latency, [this, task, cached, onDone = std::move(onDone)] {
        End(task, cached || (network_.Online() && behaviour_.fetchSucceeds), onDone);
    });
    return task;
}

void DesktopRemoteConfig::End(FetchTask task, bool succeeded,
                              const std::function<void(const FetchTask&)>& onDone) {
    {
        std::lock_guard lock(mutex_);
        info_.lastFetchStatus = succeeded ? FetchStatus::Success : FetchStatus::Failure;
        if (succeeded) {
            info_.fetchTime = clock_();
            lastSuccess_ = info_.fetchTime;
            fetched_ = behaviour_.values;
        }
    }
    task.Complete(succeeded);
    queue_.Post([task, onDone] {
        if (onDone) onDone(task);
    });
}

FetchInfo DesktopRemoteConfig::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

void DesktopRemoteConfig::Activate(std::function<void(bool activated)> onDone) {
    bool activated = false;
    {
        std::lock_guard lock(mutex_);
        if (fetched_) {
            // Compared before the move; activated stays false when nothing was staged or the
            // values match.
            activated = *fetched_ != active_;
            active_ = std::move(*fetched_);
            // A moved-from optional still holds a value, so without the reset a second Activate
            // would put leftovers in place.
            fetched_.reset();
        }
    }
    queue_.Post([activated, onDone = std::move(onDone)] {
        if (onDone) onDone(activated);
    });
}

std::string DesktopRemoteConfig::GetString(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = active_.find(key);
    // A missing key reads the same as an empty value.
    return it == active_.end() ? std::string() : it->second;
}

void DesktopRemoteConfig::Tick() {
    scheduler_.Tick();
}

int DesktopRemoteConfig::FetchCount() const {
    std::lock_guard lock(mutex_);
    return fetchCount_;
}

} // namespace sdk
