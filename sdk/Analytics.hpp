#pragma once
// App-analytics SDK contract. Events are logged from the main thread; the
// dependency check is the one call whose completion runs on a worker thread.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// The status's name as the SDK reports it, e.g. "UnavailableMissing".
std::string_view DependencyStatusName(DependencyStatus status);

struct EventParameter {
    std::string name;
    int value = 0;
};

// Wire names of the standard level events and their parameters.
inline constexpr std::string_view kEventLevelStart = "level_start";
inline constexpr std::string_view kEventLevelUp = "level_up";
inline constexpr std::string_view kEventLevelEnd = "level_end";
inline constexpr std::string_view kParameterLevel = "level";
inline constexpr std::string_view kParameterSuccess = "success";

class Analytics {
public:
    virtual ~Analytics() = default;
    // Checks, and where it can fixes, what the service needs on the device. onDone
    // runs on a worker thread, not the main thread: it may only touch thread-safe
    // state (an atomic flag, RemoteConfig::Fetch, the main-thread queue). Throws
    // std::runtime_error when the check cannot be started.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> onDone) = 0;
    // Sends an event with no parameter, one integer parameter, or several, in order.
    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogEvent(std::string_view name, std::string_view parameter, int value) = 0;
    virtual void LogEvent(std::string_view name, std::span<const EventParameter> parameters) = 0;
};

inline std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "UnavailableOther";
}

} // namespace sdk
