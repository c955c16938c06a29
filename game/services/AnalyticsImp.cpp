/*
 * Sends game events to the analytics SDK and writes a log line for each one it accepts. Every
 * event takes the same path: the Ready gate, the log line, then the SDK if the engine has its
 * services. The level-up and level-end events share one helper, which adds a success value.
 */
#include "game/services/AnalyticsImp.hpp"

#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "game/services/FirebaseMngr.hpp"
#include "game/shared/Links.hpp"
#include "sdk/Services.hpp"

namespace game {

const engine::AutoRegistration AnalyticsImp::registration{
    [](engine::ComponentRegistry& r) { r.Register<AnalyticsImp>("AnalyticsImp"); }};

void AnalyticsImp::OnCreate() {
    // The first instance created keeps the link; a later one leaves it as it is.
    if (!links::Analytics) links::Analytics = this;
}

// The flag is static, so the answer is the same for every instance. An event refused here is not
// queued.
bool AnalyticsImp::Ready() {
    if (FirebaseMngr::isInitialized) return true;
    ELogs("Firebase not initialized");
    return false;
}

// Null when the engine has no sdk::Services; the event is then logged but not sent.
sdk::Analytics* AnalyticsImp::Sdk() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? &services->GetAnalytics() : nullptr;
}

void AnalyticsImp::LogEvent(std::string_view eventName) {
    if (!Ready()) return;
    ELogs(eventName);
    if (sdk::Analytics* a = Sdk()) a->LogEvent(eventName);
}

void AnalyticsImp::LogEvent(std::string_view eventName, std::string_view paramName, int paramValue) {
    if (!Ready()) return;
    ELogs(std::string(eventName) + " : " + std::string(paramName) + " : " + engine::FormatInt(paramValue));
    if (sdk::Analytics* a = Sdk()) a->LogEvent(eventName, paramName, paramValue);
}

void AnalyticsImp::LogLevelStartedEvent(int level) {
    if (!Ready()) return;
    ELogs("EventLevelStart : ParameterLevel : " + engine::FormatInt(level));
    if (sdk::Analytics* a = Sdk()) a->LogEvent(sdk::kEventLevelStart, sdk::kParameterLevel, level);
}

void AnalyticsImp::LogLevelCompleteEvent(int level) {
    LogLevelEvent(sdk::kEventLevelUp, "EventLevelUp", level, 1);
}

void AnalyticsImp::LogLevelFailedEvent(int level) {
    LogLevelEvent(sdk::kEventLevelEnd, "EventLevelEnd", level, 0);
}

// LogLevelFailedEvent(7) logs "## EventLevelEnd : ParameterLevel : 7" and sends success 0 with
// level 7; the log line leaves success out.
void AnalyticsImp::LogLevelEvent(std::string_view event, std::string_view logName, int level, int success) {
    if (!Ready()) return;
    ELogs(std::string(logName) + " : ParameterLevel : " + engine::FormatInt(level));
    const sdk::EventParameter params[] = {{std::string(sdk::kParameterSuccess), success},
                                          {std::string(sdk::kParameterLevel), level}};
    if (sdk::Analytics* a = Sdk()) a->LogEvent(event, params);
}

void AnalyticsImp::ELogs(std::string_view log) {
    GetLog().Info("## " + std::string(log));
}

} // namespace game
