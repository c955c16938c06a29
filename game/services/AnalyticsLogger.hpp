#pragma once
// The analytics logger through which every counted ad event goes. It sends only
// once the services are ready (ServiceStartup::isInitialized); before that each
// event is dropped with one log line and never sent later.
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace sdk {
class Analytics;
}

namespace game {

class AnalyticsLogger : public engine::Component { // known to scenes as "AnalyticsImp"
public:
    static const engine::AutoRegistration registration;
    void OnCreate() override;

    void LogEvent(std::string_view eventName);
    void LogEvent(std::string_view eventName, std::string_view paramName, int paramValue);
    void LogLevelStartedEvent(int level);
    // level up with "success" = 1, then the level.
    void LogLevelCompleteEvent(int level);
    // level end with "success" = 0, then the level.
    void LogLevelFailedEvent(int level);
    // "## " and the text, as a plain line.
    void LogPrefixed(std::string_view log); // known as ELogs

private:
    // False, with one line, while the services are not ready.
    bool Ready();
    sdk::Analytics* Sdk() const;
    void LogLevelEvent(std::string_view event, std::string_view logName, int level, int success);
};

} // namespace game
