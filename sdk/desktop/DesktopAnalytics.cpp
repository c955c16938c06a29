/*
 * Turns analytics events into lines of JSON and lets a scripted dependency check end after a set
 * number of frames. The LogEvent overloads lead to Append, which builds the text first and only
 * then takes the mutex guarding the descriptor and the failure flags, so concurrent events do not
 * mix their lines. Tick alone moves the check forward.
 */
#include "sdk/desktop/DesktopAnalytics.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/RegularFile.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <stdexcept>
#include <system_error>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace sdk {

DesktopAnalytics::DesktopAnalytics(const AnalyticsBehaviour& behaviour, std::filesystem::path dataDir,
                                   engine::Log& log)
    : behaviour_(behaviour), dataDir_(std::move(dataDir)), log_(log) {}

DesktopAnalytics::~DesktopAnalytics() {
    if (fd_ >= 0) ::close(fd_);
}

void DesktopAnalytics::CheckDependencies(std::function<void(DependencyStatus)> onDone) {
    // Thrown at the call itself, so nothing is scheduled and onDone never runs.
    if (behaviour_.checkThrows) throw std::runtime_error("the dependency check could not be started");
    scheduler_.Schedule(behaviour_.latency, [status = behaviour_.dependencies, onDone = std::move(onDone)] {
        if (!onDone) return;
#ifdef __EMSCRIPTEN__
        onDone(status); // a page without cross-origin isolation has no threads
#else
        // Capturing by reference works only because the join keeps these locals alive until the
        // worker ends.
        std::thread worker([&] { onDone(status); });
        worker.join();
#endif
    });
}

void DesktopAnalytics::Tick() {
    scheduler_.Tick();
}

void DesktopAnalytics::LogEvent(std::string_view name) {
    Append(name, {});
}

void DesktopAnalytics::LogEvent(std::string_view name, std::string_view parameter, int value) {
    // The span points at this local, which is enough because Append uses it before returning.
    const EventParameter one{std::string(parameter), value};
    Append(name, {&one, 1});
}

void DesktopAnalytics::LogEvent(std::string_view name, std::span<const EventParameter> parameters) {
    Append(name, parameters);
}

void DesktopAnalytics::Append(std::string_view name, std::span<const EventParameter> parameters) {
    // Ordered so the parameters read in the order they were given.
    nlohmann::ordered_json line = {{"name", name}, {"params", nlohmann::ordered_json::object()}};
    // A name given twice keeps its first place and its last value.
    for (const auto& p : parameters) line["params"][p.name] = p.value;
    // No indent keeps the event on one line; replace swaps invalid UTF-8 for a substitute
    // character where dump would otherwise throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::lock_guard lock(fileMutex_);
    if (dataDir_.empty()) return; // no data folder: the events go nowhere, not into the working folder
    if (!openTried_) {
        // Set before the attempt, so a failed open is never retried and is logged once.
        openTried_ = true;
        std::error_code ignored;
        std::filesystem::create_directories(dataDir_, ignored);
        std::string why;
        fd_ = engine::OpenRegularForAppend(FilePath(), why);
        if (fd_ < 0) log_.Error("analytics: " + FilePath().string() + " " + why + "; events are dropped");
    }
    if (fd_ < 0) return;
    if (engine::WriteAll(fd_, text + '\n')) {
        failing_ = false;
        return;
    }
    if (failing_) return;
    failing_ = true;
    log_.Error("analytics: cannot write to " + FilePath().string() + " (" + std::strerror(errno) +
               "); events are dropped until a write succeeds");
}

} // namespace sdk
