#include <gtest/gtest.h>

#include "game/services/AnalyticsLogger.hpp"
#include "game/services/RemoteConfigLoader.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/services/ServiceWorld.hpp"

using game::AnalyticsLogger;
using game::ServiceStartup;
using testing_support::FakeAnalytics;
using testing_support::ServiceWorld;
using testing_support::ServiceWorldOptions;

namespace {

// The flag is spliced in as a bare JSON true or false, and "remote" refers to the first object by
// its name.
std::string StartUpScene(bool isRemoteConfig) {
    return std::string(R"({"objects": [
        {"name": "Remote", "components": [{"type": "RemoteConfigScript"}]},
        {"name": "Analytics", "components": [{"type": "AnalyticsImp"}]},
        {"name": "Firebase", "components": [{"type": "FirebaseMngr", "remote": "Remote", "isRemoteConfig": )") +
           (isRemoteConfig ? "true" : "false") + "}]}]}";
}

int Fetches(ServiceWorld& w) {
    return w.Services().GetDesktopRemoteConfig().FetchCount();
}

} // namespace

TEST(ServiceStartup, TheDependencyCheckDecidesReadinessAndTheSecondFetch) {
    struct Case {
        sdk::DependencyStatus status;
        bool throws;
        bool isRemoteConfig;
        const char* line;
        bool ready;
        int fetches;
    };
    // One fetch is expected whatever the check says; the second needs both an Available result and
    // isRemoteConfig. So row one expects 2, row two 1 with the flag off, and the failed checks 1
    // with it on.
    const Case cases[] = {
        {sdk::DependencyStatus::Available, false, true, "## Firebase initialized", true, 2},
        {sdk::DependencyStatus::Available, false, false, "## Firebase initialized", true, 1},
        {sdk::DependencyStatus::UnavailableMissing, false, true,
         "## Could not resolve all Firebase dependencies: UnavailableMissing", false, 1},
        {sdk::DependencyStatus::UnavailableUpdating, false, true,
         "## Could not resolve all Firebase dependencies: UnavailableUpdating", false, 1},
        {sdk::DependencyStatus::Available, true, true,
         "## Firebase not initialized :the dependency check could not be started", false, 1},
    };
    for (const Case& c : cases) {
        ServiceWorldOptions o;
        o.behaviour.analytics.dependencies = c.status;
        o.behaviour.analytics.checkThrows = c.throws;
        // A new world per case resets the process-wide ready flag, so a ready case cannot leak
        // into the next one.
        ServiceWorld w(o);
        w.Load(StartUpScene(c.isRemoteConfig));
        w.Run(10);
        EXPECT_EQ(w.Count(c.line), 1u) << c.line;
        EXPECT_EQ(ServiceStartup::isInitialized.load(), c.ready) << c.line;
        EXPECT_EQ(Fetches(w), c.fetches) << c.line;
        // The event's own line may appear only when start-up ended ready.
        game::links::Analytics->LogEvent("RV_Watched");
        EXPECT_EQ(w.Logged("## RV_Watched"), c.ready) << c.line;
    }
}

TEST(ServiceStartup, TheWorkerOnlySetsTheFlagAndTheRestFollowsOnTheMainThread) {
    FakeAnalytics analytics;
    // The world keeps a pointer to the double, so the double is declared first and destroyed last.
    ServiceWorld w(testing_support::WithAnalytics(analytics));
    w.Load(StartUpScene(true));
    w.Run(1);
    ASSERT_EQ(analytics.checks, 1);

    // FinishCheck joins its worker before returning, so the flag is already set here, while the
    // log line and second fetch wait for the next frame.
    analytics.FinishCheck(sdk::DependencyStatus::Available);
    EXPECT_TRUE(ServiceStartup::isInitialized);
    EXPECT_FALSE(w.Logged("## Firebase initialized"));
    EXPECT_EQ(Fetches(w), 1);
    w.Run(1);
    EXPECT_TRUE(w.Logged("## Firebase initialized"));
    EXPECT_EQ(Fetches(w), 2);
}

TEST(ServiceStartup, OfflineAtStartTheServicesStayNotReadyForTheWholeRun) {
    FakeAnalytics analytics;
    ServiceWorldOptions o;
    o.behaviour.network = false;
    o.overrides.analytics = &analytics;
    ServiceWorld w(o);
    w.Load(StartUpScene(true));
    w.Run(1);
    EXPECT_TRUE(w.Logged("## Firebase not initialized : Internet not availabe"));
    w.Services().GetNetwork().SetOnline(true);
    w.Run(60);
    EXPECT_EQ(analytics.checks, 0);
    // Drops the start-up lines, so the match below can come only from this LogEvent call.
    w.E().GetLog().ClearLines();
    game::links::Analytics->LogEvent("Interstitial_Requested");
    EXPECT_TRUE(w.Logged("## Firebase not initialized"));
    EXPECT_TRUE(analytics.events.empty());
}
