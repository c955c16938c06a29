#pragma once
// Desktop stand-in for the remote-configuration service: a fetch ends after the
// behaviour's frames, succeeding with the behaviour's values or failing; Activate
// makes the fetched values the ones GetString reads.
#include "engine/core/MainThreadQueue.hpp"
#include "sdk/RemoteConfig.hpp"
#include "sdk/desktop/DesktopNetwork.hpp"
#include "sdk/desktop/FrameScheduler.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sdk {

class DesktopRemoteConfig final : public RemoteConfig {
public:
    using TimeSource = std::function<std::chrono::system_clock::time_point()>;

    // clock gives fetch times and ages the cache; the bundle passes its frame-driven
    // clock so that headless runs repeat. network and queue must outlive this.
    DesktopRemoteConfig(const RemoteConfigBehaviour& behaviour, const NetworkStatus& network,
                        engine::MainThreadQueue& queue, TimeSource clock = std::chrono::system_clock::now);

    FetchTask Fetch(std::chrono::seconds cacheExpiration,
                    std::function<void(const FetchTask&)> onDone) override;
    FetchInfo Info() const override;
    void Activate(std::function<void(bool activated)> onDone) override;
    std::string GetString(std::string_view key) const override;

    // One frame: ends due fetches.
    void Tick();

    // Fetches asked for so far, from any thread.
    int FetchCount() const;

private:
    using Values = std::map<std::string, std::string, std::less<>>;

    void End(FetchTask task, bool succeeded, const std::function<void(const FetchTask&)>& onDone);

    RemoteConfigBehaviour behaviour_;
    const NetworkStatus& network_;
    engine::MainThreadQueue& queue_;
    TimeSource clock_;
    FrameScheduler scheduler_;
    // Fetch may come from the dependency check's worker thread.
    mutable std::mutex mutex_;
    FetchInfo info_;
    std::optional<std::chrono::system_clock::time_point> lastSuccess_;
    std::optional<Values> fetched_;
    Values active_;
    int fetchCount_ = 0;
};

} // namespace sdk
