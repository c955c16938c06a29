#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/Session.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/AnalyticsLogger.hpp"
#include "game/services/RemoteConfigLoader.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/Links.hpp"

using namespace game;
using Lines = std::vector<std::string>;

namespace {

// The launch scene played as the executable plays it, with one of the example behaviours.
struct Launch {
    // Its own folder: ctest runs the tests of this file side by side.
    std::filesystem::path data =
        std::filesystem::path(testing::TempDir()) / ("launch-scene-" + std::to_string(::getpid()));
    std::unique_ptr<app::Session> session;

    explicit Launch(const std::string& sdkExample = {}) {
        // The flag is static and outlives a session, so it is cleared before the start and again
        // on teardown; otherwise one launch would see the services of the last one as ready.
        ServiceStartup::isInitialized = false;
        // The folder name depends on the process id alone, so launches within one process share it
        // and each must begin with it empty.
        std::filesystem::remove_all(data);
        app::RunOptions o;
        o.dataDir = data.string();
        if (!sdkExample.empty())
            o.sdkFile = std::string(SNAKEDASH_CONTENT_DIR) + "/sdk/" + sdkExample + ".json";
        session = std::make_unique<app::Session>(o);
        session->Start("Launch");
    }
    ~Launch() {
        // The session is ended before its data folder is deleted, so nothing is still running on
        // those files.
        session.reset();
        ServiceStartup::isInitialized = false;
        std::filesystem::remove_all(data);
    }
    engine::Log& Log() { return session->GetEngine().GetLog(); }
    // Returns the text of the lines logged so far and clears the log, so the next call sees just
    // what came after.
    Lines Take() {
        Lines out;
        for (const auto& l : Log().Lines()) out.push_back(l.text);
        Log().ClearLines();
        return out;
    }
};

} // namespace

TEST(LaunchScene, TheServicesComeUpInTheirStartUpOrderAndOutliveSceneLoads) {
    Launch launch;
    engine::Engine& e = launch.session->GetEngine();
    // On creation: the ad manager, the remote component (printing, fetching), the logger, haptics.
    ASSERT_NE(game::links::Ads, nullptr);
    ASSERT_NE(game::links::RemoteConfig, nullptr);
    ASSERT_NE(game::links::Analytics, nullptr);
    ASSERT_NE(game::links::Haptics, nullptr);
    // The whole log is compared in order, before a frame has run: unit ids, then switches, then
    // the start of the fetch.
    EXPECT_EQ(
        launch.Take(),
        (Lines{"json:{\"BannerAdId\":\"snakedash/banner\",\"BigBannerId\":\"snakedash/big-banner\","
               "\"InterstitialAdId\":\"snakedash/interstitial\",\"_AppOpenAdId\":\"snakedash/app-open\","
               "\"_RewardedAdId\":\"snakedash/rewarded\","
               "\"_RewardedInterAdId\":\"snakedash/rewarded-interstitial\"}",
               "json:{\"CanShowAdAtPlayBtn\":true,\"CanShowAdAtPauseBtn\":true,\"CanShowAdAtNextBtn\":true,"
               "\"CanShowAdAtRestartBtn\":true,\"CanShowAdAtHomeBtn\":true,\"CanShowAdAtResumeBtn\":true,"
               "\"CanShowAppOpen\":true}",
               "## Fetching data..."}));
    EXPECT_EQ(launch.session->StandIns().GetDesktopRemoteConfig().FetchCount(), 1);

    // First frame: each asks its SDK without waiting for the others.
    launch.session->Stepper().Step();
    EXPECT_TRUE(launch.session->StandIns().GetDesktopConsent().LastRequest());
    // With the single step above this makes 300 frames, enough for the slower services to report
    // ready.
    launch.session->Stepper().Run(299);
    EXPECT_TRUE(launch.Log().Contains("$$ Admob Initialized"));
    EXPECT_TRUE(launch.Log().Contains("## Firebase initialized"));
    EXPECT_TRUE(ServiceStartup::isInitialized);
    // One fetch was counted on creation, so exactly one more has been started by now.
    EXPECT_EQ(launch.session->StandIns().GetDesktopRemoteConfig().FetchCount(), 2);
    // The authored id was snakedash/interstitial, so finding the test unit here shows that a
    // fetched record has replaced it.
    EXPECT_EQ(game::links::Ads->AllIdsData.InterstitialAdId, sdk::DesktopAds::kTestInterstitialUnit);
    EXPECT_FALSE(launch.Log().Contains("## Firebase not initialized"));

    AdsManager* ads = game::links::Ads;
    e.GetScenes().LoadSceneNow("Demo");
    EXPECT_EQ(game::links::Ads, ads);
    EXPECT_FALSE(ads->IsDestroyed());
    // Living in the persistent scene is what keeps these four objects alive when Demo replaces the
    // active scene.
    for (engine::Component* c : std::initializer_list<engine::Component*>{
             game::links::Ads, game::links::RemoteConfig, game::links::Analytics, game::links::Haptics})
        EXPECT_EQ(c->Object().GetScene(), &e.PersistentScene());
}

TEST(LaunchScene, EachExampleBehaviourPlaysItsFailurePath) {
    // Each example must log one line and must not log another that would mean the failure had been
    // passed over. The last member tells whether the authored ad units are still in place at the
    // end.
    struct Case {
        const char* example;
        const char* line;
        const char* absent;
        bool keepsAuthoredUnits;
    };
    const Case cases[] = {
        {"offline", "## Firebase not initialized : Internet not availabe", "$$ Admob Initialized", true},
        {"no-fill", "Interstitial ad failed to load an ad with error : Code: 3, Message: No fill.",
         "$$ Showing interstitial ad.", false},
        {"show-failure",
         "Interstitial ad failed to open full screen content with error : Code: 1, Message: The ad could not "
         "be "
         "shown.",
         "Showcase reward granted", false},
        {"fetch-failure", "FetchComplete was unsuccessful\nLastFetchStatus: Failure",
         "Remote data loaded and ready for use. Last fetch time 2025-01-01 00:00:00.", true},
        {"bad-remote", "Remote value all_Id_data is not a valid document; the previous record stays.",
         "Interstitial ad is not ready yet.", true},
    };
    for (const Case& c : cases) {
        Launch launch(c.example);
        launch.session->Stepper().Run(300);
        EXPECT_TRUE(launch.Log().Contains(c.line)) << c.example;
        EXPECT_FALSE(launch.Log().Contains(c.absent)) << c.example;
        // Compares two truth values. For no-fill the banner id must differ from snakedash/banner,
        // as the fetch itself worked; for bad-remote it must still equal it, as the fetched
        // document was rejected.
        EXPECT_EQ(game::links::Ads->AllIdsData.BannerAdId == "snakedash/banner", c.keepsAuthoredUnits)
            << c.example;
    }
}
