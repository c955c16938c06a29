#pragma once
// Desktop stand-in for the app-analytics SDK. Each event is appended as one JSON
// line {"name": ..., "params": {...}} to analytics.jsonl in the data folder, flushed
// per line. The dependency check ends after the behaviour's frames with its status.
#include "engine/core/Log.hpp"
#include "sdk/Analytics.hpp"
#include "sdk/desktop/FrameScheduler.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"

#include <filesystem>
#include <mutex>
#include <string_view>

namespace sdk {

class DesktopAnalytics final : public Analytics {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";

    // The file is opened, and the folder made, at the first event; log gets one
    // error line if that fails (or the name is not a regular file: a FIFO, a device),
    // and events are then dropped. A write that fails is named once, until one
    // succeeds again. With no data folder nothing is written.
    DesktopAnalytics(const AnalyticsBehaviour& behaviour, std::filesystem::path dataDir, engine::Log& log);
    ~DesktopAnalytics() override;
    DesktopAnalytics(const DesktopAnalytics&) = delete;
    DesktopAnalytics& operator=(const DesktopAnalytics&) = delete;

    void CheckDependencies(std::function<void(DependencyStatus)> onDone) override;
    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, std::string_view parameter, int value) override;
    void LogEvent(std::string_view name, std::span<const EventParameter> parameters) override;

    // One frame. A check that ends now runs its completion on a worker thread, which
    // Tick joins before it returns: the completion's effects land at this frame
    // boundary, never in the middle of the game's steps, so headless runs repeat.
    void Tick();

    std::filesystem::path FilePath() const { return dataDir_ / kFileName; }

private:
    void Append(std::string_view name, std::span<const EventParameter> parameters);

    AnalyticsBehaviour behaviour_;
    std::filesystem::path dataDir_;
    engine::Log& log_;
    FrameScheduler scheduler_;
    std::mutex fileMutex_;
    int fd_ = -1;
    bool openTried_ = false;
    bool failing_ = false; // the last write failed and was named
};

} // namespace sdk
