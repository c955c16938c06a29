/*
 * Puts each analytics event through one gate, one log line and one SDK call, in that order.
 * ServiceStartup opens the gate through a static flag, and the SDK is looked up again for each
 * event rather than kept. Level results go through a shared helper, so success and failure differ
 * only in event name and success value.
 */
#include "game/services/AnalyticsLogger.hpp"

#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Links.hpp"
#include "sdk/Services.hpp"

namespace game {

const engine::AutoRegistration AnalyticsLogger::registration{
    [](engine::ComponentRegistry& r) { r.Register<AnalyticsLogger>("AnalyticsImp"); }};

void AnalyticsLogger::OnCreate() {
    // Set only while empty, so the order of creation decides which instance callers of the link
    // reach.
    if (!links::Analytics) links::Analytics = this;
}

// Must stay the first call in each logging method: it writes the refusal line itself, so callers
// just return.
bool AnalyticsLogger::Ready() {
    if (ServiceStartup::isInitialized) return true;
    LogPrefixed("Firebase not initialized");
    return false;
}

sdk::Analytics* AnalyticsLogger::Sdk() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? &services->GetAnalytics() : nullptr;
}

void AnalyticsLogger::LogEvent(std::string_view eventName) {
    if (!Ready()) return;
    LogPrefixed(eventName);
    if (sdk::Analytics* a = Sdk()) a->LogEvent(eventName);
}

void AnalyticsLogger::LogEvent(std::string_view eventName, std::string_view paramName, int paramValue) {
    if (!Ready()) return;
    // An event "coins" with parameter "amount" and value 5 is logged as "## coins : amount : 5".
    LogPrefixed(std::string(eventName) + " : " + std::string(paramName) + " : " +
                engine::FormatInt(paramValue));
    if (sdk::Analytics* a = Sdk()) a->LogEvent(eventName, paramName, paramValue);
}

void AnalyticsLogger::LogLevelStartedEvent(int level) {
    if (!Ready()) return;
    LogPrefixed("EventLevelStart : ParameterLevel : " + engine::FormatInt(level));
    if (sdk::Analytics* a = Sdk()) a->LogEvent(sdk::kEventLevelStart, sdk::kParameterLevel, level);
}

void AnalyticsLogger::LogLevelCompleteEvent(int level) {
    LogLevelEvent(sdk::kEventLevelUp, "EventLevelUp", level, 1);
}

void AnalyticsLogger::LogLevelFailedEvent(int level) {
    LogLevelEvent(sdk::kEventLevelEnd, "EventLevelEnd", level, 0);
}

// The caller passes logName as readable text for the log, while event is the SDK's own constant.
// Completing level 3 sends success 1, then level 3.
void AnalyticsLogger::LogLevelEvent(std::string_view event, std::string_view logName, int level,
                                    int success) {
    if (!Ready()) return;
    LogPrefixed(std::string(logName) + " : ParameterLevel : " + engine::FormatInt(level));
    const sdk::EventParameter params[] = {{std::string(sdk::kParameterSuccess), success},
                                          {std::string(sdk::kParameterLevel), level}};
    // The log line is already written by now, so it shows that the event was accepted, not that
    // the SDK received it.
    if (sdk::Analytics* a = Sdk()) a->LogEvent(event, params);
}

void AnalyticsLogger::LogPrefixed(std::string_view log) {
    GetLog().Info("## " + std::string(log));
}

} // namespace game
