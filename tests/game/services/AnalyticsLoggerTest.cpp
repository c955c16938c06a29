/*
 * Checks that the analytics logger drops events until the startup flag is set, then writes one log
 * line and sends one event for each call. A test builds a LoggerWorld, which loads a one-object
 * scene over a fake analytics backend, and reaches the logger through the global link. It then
 * compares two outputs: the text lines taken from the engine log and the events recorded by the
 * fake. The flag ServiceStartup::isInitialized is static, so a test sets it itself after building
 * its world.
 */
#include <gtest/gtest.h>

#include "game/services/AnalyticsLogger.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/services/ServiceWorld.hpp"

using game::AnalyticsLogger;
using game::ServiceStartup;
using testing_support::FakeAnalytics;
using testing_support::ServiceWorld;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kLoggerScene =
    R"({"objects": [{"name": "Analytics", "components": [{"type": "AnalyticsImp"}]}]})";

// Member order matters: the world is built from the fake, so the fake must be declared first, and
// it is then also destroyed last.
struct LoggerWorld {
    FakeAnalytics analytics;
    ServiceWorld world{testing_support::WithAnalytics(analytics)};
    LoggerWorld() {
        world.Load(kLoggerScene);
        // Discards what loading the scene logged, so a later TakeLines holds just the lines of the
        // calls under test.
        world.TakeLines();
    }
    AnalyticsLogger& Logger() { return *game::links::Analytics; }
};

} // namespace

TEST(AnalyticsLogger, BeforeTheServicesAreReadyEachEventIsDroppedWithOneLineAndNeverSent) {
    LoggerWorld w;
    ASSERT_NE(game::links::Analytics, nullptr);
    w.Logger().LogEvent("Interstitial_Requested");
    w.Logger().LogEvent("X", "Y", 3);
    w.Logger().LogLevelStartedEvent(1);
    w.Logger().LogLevelCompleteEvent(2);
    w.Logger().LogLevelFailedEvent(3);
    EXPECT_EQ(w.world.TakeLines(), Lines(5, "## Firebase not initialized"));

    ServiceStartup::isInitialized = true;
    // These frames give a queue, if there were one, the chance to flush once the flag is set.
    w.world.Run(3);
    EXPECT_TRUE(w.analytics.events.empty()); // nothing was queued for later
    w.Logger().LogEvent("AppOpen_Requested");
    EXPECT_EQ(w.analytics.Names(), Lines{"AppOpen_Requested"});
}

TEST(AnalyticsLogger, WhenReadyEachOperationLogsItsExactLineAndSendsItsParameters) {
    using Params = std::vector<std::pair<std::string, int>>;
    struct Case {
        std::function<void(AnalyticsLogger&)> call;
        std::string line;
        std::string event;
        Params params;
    };
    const std::vector<Case> cases = {
        {[](AnalyticsLogger& a) { a.LogEvent("RV_Watched"); }, "## RV_Watched", "RV_Watched", {}},
        {[](AnalyticsLogger& a) { a.LogEvent("X", "Y", 3); }, "## X : Y : 3", "X", {{"Y", 3}}},
        {[](AnalyticsLogger& a) { a.LogEvent("X", "Y", -12); }, "## X : Y : -12", "X", {{"Y", -12}}},
        {[](AnalyticsLogger& a) { a.LogLevelStartedEvent(5); },
         "## EventLevelStart : ParameterLevel : 5",
         "level_start",
         {{"level", 5}}},
        {[](AnalyticsLogger& a) { a.LogLevelCompleteEvent(7); },
         "## EventLevelUp : ParameterLevel : 7",
         "level_up",
         {{"success", 1}, {"level", 7}}},
        {[](AnalyticsLogger& a) { a.LogLevelFailedEvent(4); },
         "## EventLevelEnd : ParameterLevel : 4",
         "level_end",
         {{"success", 0}, {"level", 4}}},
    };
    for (const Case& c : cases) {
        LoggerWorld w;
        ServiceStartup::isInitialized = true;
        c.call(w.Logger());
        EXPECT_EQ(w.world.TakeLines(), Lines{c.line});
        ASSERT_EQ(w.analytics.events.size(), 1u) << c.line;
        EXPECT_EQ(w.analytics.events[0].name, c.event);
        // Copied into plain pairs and compared as a vector, so order counts too: a completed level
        // 7 must send success 1 before level 7.
        Params sent;
        for (const auto& p : w.analytics.events[0].params) sent.emplace_back(p.name, p.value);
        EXPECT_EQ(sent, c.params) << c.line;
    }
}

TEST(AnalyticsLogger, TheFirstLoggerStaysTheInstanceUntilItIsDestroyed) {
    LoggerWorld w;
    AnalyticsLogger* first = game::links::Analytics;
    auto& second = w.world.E().ActiveScene().CreateObject("Second");
    second.AddComponent<AnalyticsLogger>();
    EXPECT_EQ(game::links::Analytics, first);

    w.world.E().Destroy(first->Object());
    w.world.Run(1);
    // The link becomes null when its owner goes; it does not pass to the second logger.
    EXPECT_EQ(game::links::Analytics, nullptr);
}
