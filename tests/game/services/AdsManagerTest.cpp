/*
 * Drives the ads manager against the desktop ad SDK frame by frame and checks its log lines,
 * analytics events and load requests. An AdsWorld gives five ad formats a latency of one step,
 * applies the test's changes, then loads a scene holding one manager. Tests run frames, call the
 * manager or raise an app state, then take the lines written since the last take, so where Run and
 * Take stand matters. Reward screens write into the same journal as the analytics events, which
 * shows their order. The manager outlives scene loads, and the last tests cover a second manager
 * and a destroyed one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/AnalyticsLogger.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/services/ServiceWorld.hpp"

using game::AdsManager;
using game::ServiceStartup;
using sdk::AdFormat;
using sdk::DesktopAds;
using testing_support::FakeAnalytics;
using testing_support::ServiceWorld;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// A piece of the component's JSON, not a document of its own; AdsScene pastes it in ahead of the
// other fields. Each format has its own unit, so a load that took the wrong one shows.
constexpr const char* kProdIds = R"("AllIdsData": {"BannerAdId": "prod/banner", "BigBannerId": "prod/big",
    "InterstitialAdId": "prod/inter", "_AppOpenAdId": "prod/open", "_RewardedAdId": "prod/rewarded"})";

// fields is raw JSON pasted after a comma, so it has to hold at least one member: with none, the
// comma would stand right before the closing brace.
std::string AdsScene(const std::string& fields) {
    return std::string(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsManager", )") + kProdIds +
           ", " + fields + R"(}, {"type": "AnalyticsImp"}]}]})";
}

// A screen that asks for rewarded ads and counts what it is granted.
class RewardScreen : public engine::Component {
public:
    // Not owned. Screen points it at the world's journal; while it is null, Grant records nothing.
    std::vector<std::string>* journal = nullptr;
    std::string name = "screen";
    void Grant() {
        if (journal) journal->push_back(name);
    }
};

// What a test can change before the world is built. The helpers below each set one part and keep
// the other defaults.
struct AdsSetup {
    // Runs after the world's own SDK defaults are set, so whatever it assigns wins.
    std::function<void(sdk::SdkBehaviour&)> behaviour;
    // Members of the manager's JSON object, without the braces.
    std::string fields = R"("bShowBannerAtStart": true)";
    float dt = 1.0f / 60.0f;
    // Empty leaves the key unwritten, which is a case apart from a stored 0.
    std::optional<int> storedAdsOff;
    // The game's clock is the world's own, standing still unless the test moves it.
    bool testClock = false;
};

AdsSetup Behaviour(std::function<void(sdk::SdkBehaviour&)> tweak) {
    AdsSetup s;
    s.behaviour = std::move(tweak);
    return s;
}

AdsSetup WithTestClock() {
    AdsSetup s;
    s.testClock = true;
    return s;
}

// The text replaces the default fields whole, bShowBannerAtStart included.
AdsSetup Fields(std::string fields) {
    AdsSetup s;
    s.fields = std::move(fields);
    return s;
}

// One manager in a launch scene, every SDK step one frame long, and the services
// ready so that each event shows in the log and in analytics.events.
struct AdsWorld {
    // Members are destroyed in reverse order: world, declared last, goes first, while the journal,
    // the analytics and the clock that it points to are still alive.
    std::vector<std::string> journal;
    FakeAnalytics analytics;
    testing_support::TestClock clock;
    std::unique_ptr<ServiceWorld> world;

    // The order counts: SDK behaviour before the world is made, and consent, the services flag and
    // the stored switch before the scene loads, because the manager acts on them from its first
    // frames.
    explicit AdsWorld(const AdsSetup& setup = {}) {
        testing_support::ServiceWorldOptions o;
        o.overrides.analytics = &analytics;
        if (setup.testClock) o.overrides.clock = &clock;
        o.dt = setup.dt;
        o.behaviour.ads.initLatency = 1;
        for (AdFormat f : {AdFormat::Banner, AdFormat::BigBanner, AdFormat::Interstitial, AdFormat::AppOpen,
                           AdFormat::Rewarded}) {
            o.behaviour.ads.For(f).latency = 1;
            o.behaviour.ads.For(f).duration = 10;
        }
        // Shorter than the other formats, so that a reward arrives within the four frames that
        // tests run after a show.
        o.behaviour.ads.rewarded.duration = 2;
        if (setup.behaviour) setup.behaviour(o.behaviour);
        world = std::make_unique<ServiceWorld>(o);
        // Past the consent form, as a player who answered it on an earlier launch.
        world->Services().GetDesktopConsent().Remember(sdk::ConsentAnswer::Accept);
        // A static flag, so it is set for each world and before the load; otherwise the first
        // requested events would go uncounted.
        ServiceStartup::isInitialized = true;
        analytics.journal = &journal;
        // The key that RemoveAds writes as well. It has to be there before the load for the set-up
        // to skip the formats it switches off.
        if (setup.storedAdsOff) engine::Settings(world->E()).SetInt("rrr", *setup.storedAdsOff);
        world->Load(AdsScene(setup.fields));
    }

    // Dereferences the link unchecked, so it is valid only while a manager is up; the tests that
    // destroy it read the link itself.
    AdsManager& Manager() { return *game::links::Ads; }
    DesktopAds& Sdk() { return world->Ads(); }
    void RaiseAppState(engine::AppLifecycle state) { world->Services().GetAppState().Raise(state); }
    // Hands over the lines and empties the log, so that Take, Count and Logged see only newer
    // lines afterwards.
    Lines Take() { return world->TakeLines(); }
    void Run(int frames) { world->Run(frames); }

    // Lists the loads in the order they were asked, failed ones included, which is how the tests
    // count retries.
    Lines UnitsLoaded(AdFormat format) {
        Lines units;
        for (const auto& l : Sdk().Loads())
            if (l.format == format) units.push_back(l.unitId);
        return units;
    }
    size_t LoadCount() { return Sdk().Loads().size(); }

    // The object goes into the active scene, so the next Load removes it while the manager stays.
    RewardScreen& Screen(const std::string& name) {
        auto& o = world->E().ActiveScene().CreateObject(name);
        auto* s = o.AddComponent<RewardScreen>();
        s->name = name;
        s->journal = &journal;
        return *s;
    }
    // Ties the callback to its screen, so that a reward can be dropped once the screen is gone.
    AdsManager::RewardUserDelegate DelegateOf(RewardScreen& s) { return {s, &RewardScreen::Grant}; }
};

} // namespace

TEST(AdsManager, SetUpStartsTheSdkThenLoadsEachFormatInOrderWithTheAuthoredUnits) {
    AdsWorld w;
    // One step for the SDK to start, after which the loads are asked; their answers take one step
    // more.
    w.Run(2);
    EXPECT_EQ(w.Take(),
              (Lines{"$$ Admob Initialized", "## Interstitial_Requested", "$$ Loading interstitial ad.",
                     "## AppOpen_Requested", "$$ Loading app open ad.", "Loading rewarded ad."}));
    w.Run(1);
    // The order within a format is checked too: the interstitial counts its event before writing
    // its line, the app-open ad after it.
    EXPECT_EQ(w.Take(), (Lines{"$$ Banner Shown", "## Interstitial_Loaded",
                               "$$ Interstitial ad loaded with response : desktop stand-in, unit prod/inter",
                               "$$ App open ad loaded with response : ", "## AppOpen_Loaded",
                               "Rewarded ad loaded with response : desktop stand-in, unit prod/rewarded"}));
    ASSERT_EQ(w.Sdk().VisibleBanners().size(), 1u);
    EXPECT_EQ(w.Sdk().VisibleBanners()[0].unitId, "prod/banner");
    EXPECT_EQ(w.Sdk().VisibleBanners()[0].position, sdk::AdPosition::Top);
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Rewarded), Lines{"prod/rewarded"});
    // The manager has moved to the persistent scene, which is what lets it survive scene loads.
    EXPECT_TRUE(w.Manager().Object().GetScene() == &w.world->E().PersistentScene());
}

TEST(AdsManager, OfflineAtTheFirstFrameTheSetUpWaitsForTheNetworkAndBannersStillGo) {
    AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) { b.network = false; }));
    // Far more frames than the two that the set-up needs when online, so its absence is no matter
    // of timing.
    w.Run(30);
    EXPECT_FALSE(w.world->Logged("$$ Admob Initialized"));
    EXPECT_EQ(w.LoadCount(), 0u);
    // A banner asked for by hand does not wait for the set-up.
    w.Manager().RequestBanner();
    w.Run(2);
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Banner), Lines{"prod/banner"});

    // The network comes back: the set-up runs then, as it would have at the first frame.
    w.world->Services().GetNetwork().SetOnline(true);
    w.Take();
    w.Run(3);
    EXPECT_EQ(w.world->Count("$$ Admob Initialized"), 1u);
    // The first load was asked by hand above, the second by the set-up once it ran.
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Banner), (Lines{"prod/banner", "prod/banner"}));
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded})
        EXPECT_EQ(w.UnitsLoaded(f).size(), 1u) << sdk::AdFormatName(f);
    // The set-up's banner took the place of the earlier one instead of joining it.
    EXPECT_EQ(w.Sdk().VisibleBanners().size(), 1u);
}

TEST(AdsManager, OnlyAStoredOneSwitchesAdsOff) {
    // Takes the absent key and values on both sides of 1, since any test looser than "equals 1"
    // would switch ads off for 2 or -1.
    for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{2},
                                      std::optional<int>{-1}, std::optional<int>{1}}) {
        AdsSetup setup;
        setup.storedAdsOff = stored;
        AdsWorld w(setup);
        w.Run(3);
        // Comparing an empty optional with 1 gives false, so the absent key counts as ads on.
        const bool off = stored == 1;
        EXPECT_EQ(w.Manager().AdsRemoved(), off);
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Banner).size(), off ? 0u : 1u);
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), off ? 0u : 1u);
        EXPECT_EQ(w.UnitsLoaded(AdFormat::AppOpen).size(), off ? 0u : 1u);
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Rewarded).size(), 1u); // never switched off
        // Requested events are counted either way.
        EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "Interstitial_Requested"), 1);
        EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "AppOpen_Requested"), 1);
    }
}

TEST(AdsManager, SwitchedOffOnlyRewardedAdsAndTheRequestedEventsGoOn) {
    AdsWorld w;
    w.Run(3);
    // Asked for before the switch, so that there is a big banner to find still standing after it.
    w.Manager().RequestBigBanner();
    w.Run(1);
    w.Take();

    w.Manager().RemoveAds();
    EXPECT_EQ(w.Take(), Lines{"$$ Destroying banner view."});
    // The switch is stored at once and so holds at the next launch.
    EXPECT_EQ(engine::Settings(w.world->E()).GetInt("rrr", 0), 1);
    ASSERT_EQ(w.Sdk().VisibleBanners().size(), 1u); // the big banner stays
    EXPECT_EQ(w.Sdk().VisibleBanners()[0].format, AdFormat::BigBanner);

    // Taken after the switch, to show below that none of the requests leads to a load.
    const size_t loads = w.LoadCount();
    w.Manager().RequestBanner();
    w.Manager().RequestBigBanner();
    w.Manager().ShowInterstitialAd();
    w.Manager().ShowAppOpenAd();
    w.Run(2);
    // With ads off these four calls return without a line, not even the "not ready yet" error.
    EXPECT_EQ(w.Take(), Lines{});
    EXPECT_FALSE(w.Sdk().FullScreen());
    w.Manager().LoadInterstitialAd();
    EXPECT_EQ(w.Take(), Lines{"## Interstitial_Requested"});
    w.Manager().LoadAppOpenAd(); // a held app-open ad goes all the same
    EXPECT_EQ(w.Take(),
              (Lines{"## AppOpen_Requested", "$$ Destroying app open ad.", "## AppOpen_Destroying"}));
    // The two Requested events above were counted without asking the SDK for anything.
    EXPECT_EQ(w.LoadCount(), loads);

    // Drops the events of the set-up, so the journal holds only what the reward brings.
    w.journal.clear();
    w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(w.Screen("upgrade")), "Length");
    w.Run(4);
    EXPECT_EQ(w.journal, (Lines{"upgrade", "RV_Watched", "RV_Length"}));

    w.Take();
    // The switch left the big banner up, but it can still be closed by hand.
    w.Manager().CloseBigBannerAd();
    EXPECT_EQ(w.Take(), Lines{"$$ Destroying Bigbanner view."});
    EXPECT_TRUE(w.Sdk().VisibleBanners().empty());
}

TEST(AdsManager, BannerRequestsReplaceTheirViewAndClosingNothingLogsNothing) {
    // Position 6 is what the SDK knows as Center, checked below; the ordinary banner has its own
    // position.
    AdsWorld w(Fields(R"("BannerBigAdPosition": 6)"));
    w.Manager().CloseBannerAd();
    w.Manager().CloseBigBannerAd();
    EXPECT_EQ(w.Take(), Lines{});

    // Each kind is asked for twice within one frame, before the one-step latency can pass, so the
    // first view is replaced while still loading. Four requests thus give two views.
    w.Manager().RequestBanner();
    w.Manager().RequestBanner();
    w.Manager().RequestBigBanner();
    w.Manager().RequestBigBanner();
    w.Run(3);
    // The views come in the order they were made, the banner before the big one.
    auto banners = w.Sdk().VisibleBanners();
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0].format, AdFormat::Banner);
    EXPECT_EQ(banners[1].format, AdFormat::BigBanner);
    EXPECT_EQ(banners[1].unitId, "prod/big");
    EXPECT_EQ(banners[1].position, sdk::AdPosition::Center);
    EXPECT_EQ(banners[1].width, 300);
    EXPECT_EQ(banners[1].height, 250);
    // The replaced views never report.
    EXPECT_EQ(w.world->Count("$$ Banner Shown"), 2u);
}

TEST(AdsManager, BannerLoadFailuresWriteOneErrorLineEach) {
    AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) {
        b.ads.banner.load = sdk::AdLoadResult::Fail;
        b.ads.bigBanner.load = sdk::AdLoadResult::Fail;
        // Both kinds of banner write the same text, so an error of its own is what tells the big
        // banner's line from the other's.
        b.ads.bigBanner.loadError = {2, "Timeout."};
    }));
    w.Run(3);
    w.Manager().RequestBigBanner();
    w.Run(30);
    EXPECT_TRUE(w.world->IsError("Banner view failed to load an ad with error : Code: 3, Message: No fill."));
    EXPECT_TRUE(w.world->IsError("Banner view failed to load an ad with error : Code: 2, Message: Timeout."));
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Banner).size(), 1u); // no retry
    EXPECT_EQ(w.UnitsLoaded(AdFormat::BigBanner).size(), 1u);
}

TEST(AdsManager, TestModeUsesTheTestUnitsWhateverTheRecordHolds) {
    for (bool testAds : {false, true}) {
        AdsWorld w(Fields(std::string(R"("bShowBannerAtStart": true, "showTestAds": )") +
                          (testAds ? "true" : "false")));
        w.Run(3);
        // Changes the record after the set-up has used it. The next load has to read the new unit
        // in normal mode and ignore it in test mode.
        w.Manager().AllIdsData.InterstitialAdId = "remote/inter";
        w.Manager().RequestBigBanner();
        w.Manager().LoadInterstitialAd();
        auto pick = [&](const char* test, const char* prod) { return std::string(testAds ? test : prod); };
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Banner), Lines{pick("desktop-test/banner", "prod/banner")});
        // In test mode the big banner shares the ordinary banner's test unit.
        EXPECT_EQ(w.UnitsLoaded(AdFormat::BigBanner), Lines{pick("desktop-test/banner", "prod/big")});
        // Two loads: the set-up's with the authored unit, then the one asked for after the record
        // changed.
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial),
                  (Lines{pick("desktop-test/interstitial", "prod/inter"),
                         pick("desktop-test/interstitial", "remote/inter")}));
        EXPECT_EQ(w.UnitsLoaded(AdFormat::AppOpen), Lines{pick("desktop-test/app-open", "prod/open")});
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Rewarded), Lines{pick("desktop-test/rewarded", "prod/rewarded")});
    }
}

TEST(AdsManager, AnInterstitialIsShownOnceThenTheNextOneLoadsWhenItCloses) {
    AdsWorld w;
    w.Manager().ShowInterstitialAd(); // before the SDK is up
    EXPECT_TRUE(w.world->IsError("Interstitial ad is not ready yet."));
    w.Run(3);
    w.Take();

    w.Manager().ShowInterstitialAd();
    // The shown event is counted within the call itself; the SDK's opening, impression and payment
    // arrive a frame later.
    EXPECT_EQ(w.Take(), (Lines{"$$ Showing interstitial ad.", "## Interstitial_Shown"}));
    w.Run(1);
    EXPECT_EQ(w.Take(),
              (Lines{"$$ Interstitial ad full screen content opened.", "## Interstitial_ImpressionRecorded",
                     "$$ Interstitial ad recorded an impression.", "$$ Interstitial ad paid 12000 USD."}));
    w.Manager().ShowInterstitialAd(); // the one on screen cannot show again
    EXPECT_EQ(w.Take(), Lines{"Interstitial ad is not ready yet."});

    ASSERT_TRUE(w.Sdk().Close());
    w.Run(1);
    // The new request is counted before the old ad is destroyed, and the load is asked for last.
    // Only then can one more frame bring the next ad.
    EXPECT_EQ(w.Take(), (Lines{"$$ Interstitial ad full screen content closed.", "## Interstitial_Requested",
                               "$$ Destroying interstitial ad.", "## Interstitial_Destroy",
                               "$$ Loading interstitial ad."}));
    w.Run(1);
    w.Manager().ShowInterstitialAd();
    EXPECT_EQ(w.Sdk().FullScreen()->format, AdFormat::Interstitial);
    // One load from the set-up and one from the close; showing asks for none.
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), 2u);
}

TEST(AdsManager, AFailedOrEmptyLoadWritesItsLinesEachTimeAndRunsAgainAfterAWaitThatDoublesToItsCap) {
    // One way a load can go wrong in one format, with the line and the event that each such load
    // has to write.
    struct Case {
        AdFormat format;
        sdk::AdLoadResult result;
        const char* event; // nullptr: rewarded loads count no events
        const char* error;
    };
    const Case cases[] = {
        {AdFormat::Interstitial, sdk::AdLoadResult::Fail, "Interstitial_FailToLoad",
         "Interstitial ad failed to load an ad with error : Code: 3, Message: No fill."},
        {AdFormat::Interstitial, sdk::AdLoadResult::Empty, "Interstitial_NullAd",
         "Unexpected error: Interstitial load event fired with null ad and null error."},
        {AdFormat::AppOpen, sdk::AdLoadResult::Fail, "AppOpen_FailToLoad",
         "App open ad failed to load an ad with error : Code: 3, Message: No fill."},
        {AdFormat::AppOpen, sdk::AdLoadResult::Empty, "AppOpen_NullAd",
         "Unexpected error: App open ad load event fired with  null ad and null error."},
        {AdFormat::Rewarded, sdk::AdLoadResult::Fail, nullptr,
         "Rewarded ad failed to load an ad with error : Code: 3, Message: No fill."},
        {AdFormat::Rewarded, sdk::AdLoadResult::Empty, nullptr,
         "Unexpected error: Rewarded load event fired with null ad and null error."},
    };
    for (const Case& c : cases) {
        // The lambda holds c by reference, which is fine because AdsWorld calls it within its
        // constructor.
        AdsSetup setup = Behaviour([&](sdk::SdkBehaviour& b) { b.ads.For(c.format).load = c.result; });
        // Quarter-second frames cover the twenty minutes in 4800 steps instead of 72000.
        setup.dt = 0.25f;
        AdsWorld w(setup);
        // When each load of the format was asked, over twenty minutes.
        std::vector<double> asked;
        while (w.world->E().GetTime().time < 1200) {
            w.Run(1);
            // The list grows by one when the count of loads does, so each entry is the time of the
            // frame that asked for the load.
            if (w.UnitsLoaded(c.format).size() > asked.size()) asked.push_back(w.world->E().GetTime().time);
        }
        // Eight loads have seven gaps, whose waits are 5, 10, 20, 40, 80, 160 and 300 s. The
        // seventh would be 320, so eight is the fewest that reaches the cap.
        ASSERT_GE(asked.size(), 8u) << c.error;
        // The failure lands one frame after its load; the next load waits 5 s, 10 s, 20 s ... 300 s after it.
        double wait = 5;
        // The first gap is due at 0.25 + 5 = 5.25 s. The tolerance is just over one frame, as a
        // wait can end only on a frame.
        for (size_t i = 1; i < asked.size(); ++i, wait = std::min(wait * 2, 300.0))
            EXPECT_NEAR(asked[i] - asked[i - 1], 0.25 + wait, 0.26) << c.error << ", load " << i + 1;
        // Each load writes what one load writes.
        EXPECT_TRUE(w.world->IsError(c.error)) << c.error;
        // As many error lines as loads: a retry reports its failure just as the first load does.
        EXPECT_EQ(w.world->Count(c.error), asked.size()) << c.error;
        if (c.event) {
            EXPECT_EQ(static_cast<size_t>(std::count(w.journal.begin(), w.journal.end(), c.event)),
                      asked.size())
                << c.event;
        }
    }
}

TEST(AdsManager, ALoadAfterFailuresFillsAndResetsTheWaitAndAdsOffStopsTheRetriesOfWhatItSwitchesOff) {
    AdsSetup setup;
    setup.dt = 0.25f;
    AdsWorld w(setup);
    w.Run(1); // the set-up is asked; its loads go out offline and fail
    w.world->Services().GetNetwork().SetOnline(false);
    w.world->RunUntilTime(6);
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), 2u) << "one retry 5 s after the failure";
    w.world->Services().GetNetwork().SetOnline(true);
    // The second failure comes at about 6 s and its wait is 10 s, so the third load falls near 16
    // s, by now online.
    w.world->RunUntilTime(17);
    ASSERT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), 3u);
    w.Take();
    w.Manager().ShowInterstitialAd();
    EXPECT_TRUE(w.Sdk().FullScreen()) << "the retry filled";

    // Closed offline: the next load fails, and its retry comes 5 s after, not 20.
    w.world->Services().GetNetwork().SetOnline(false);
    w.Run(12);
    ASSERT_TRUE(w.Sdk().Close());
    // Enough for the close to ask for the next load and for that load to fail offline, which
    // starts the wait measured below.
    w.Run(2);
    const double failed = w.world->E().GetTime().time;
    ASSERT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), 4u);
    // Half a second over the 5 s wait. A wait still doubling from the earlier failures would leave
    // the count at four.
    w.world->RunUntilTime(failed + 5.5);
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), 5u);

    // Ads off: what waits to run again never does in the formats it switches off (the rewarded ad,
    // which it leaves on, goes on coming back: the end-to-end test of GET X5 plays that).
    w.world->RunUntilTime(failed + 6);
    const size_t interstitials = w.UnitsLoaded(AdFormat::Interstitial).size();
    const size_t appOpens = w.UnitsLoaded(AdFormat::AppOpen).size();
    w.Manager().RemoveAds();
    // Twice the longest wait of 300 s, so a retry still pending would have come by then.
    w.world->RunUntilTime(failed + 600);
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), interstitials);
    EXPECT_EQ(w.UnitsLoaded(AdFormat::AppOpen).size(), appOpens);
}

TEST(AdsManager, AFailedInterstitialShowReloadsAtMostOnceInThreeSeconds) {
    // A failure exactly 3.0 s after the last reload still asks for nothing, and one 3.5 s after it
    // does: the gap has to be longer than three seconds.
    for (auto [gap, reloads] : {std::pair{3.0, false}, std::pair{3.5, true}}) {
        AdsSetup setup = Behaviour([](sdk::SdkBehaviour& b) { b.ads.interstitial.showFails = true; });
        // Half-second frames add up without rounding, so the times here are exact, as the 3.0 s
        // case needs.
        setup.dt = 0.5f;
        AdsWorld w(setup);
        w.world->RunUntilTime(1.5); // loaded at 1.5; its failure arrives at 2.0: too early
        w.Manager().ShowInterstitialAd();
        w.Run(1);
        EXPECT_TRUE(
            w.world->IsError("Interstitial ad failed to open full screen content with error : Code: 1, "
                             "Message: The ad could not be shown."));
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), 1u);

        // A fresh one fails at 4.0, past the third second: that failure reloads.
        w.Manager().LoadInterstitialAd();
        w.world->RunUntilTime(3.5);
        w.Manager().ShowInterstitialAd();
        w.Run(1);
        // The set-up's load, the one asked for by hand and the reload after the failure at 4.0.
        ASSERT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), 3u);
        // A frame for the reloaded ad to arrive, so that there is one to show.
        w.Run(1);
        // The failure arrives one frame after the show, so showing half a second early puts it at
        // 7.0 or 7.5.
        w.world->RunUntilTime(4.0 + gap - 0.5);
        w.Manager().ShowInterstitialAd();
        w.Run(1);
        EXPECT_EQ(w.UnitsLoaded(AdFormat::Interstitial).size(), reloads ? 4u : 3u) << "gap " << gap;
        // Each of the three failures counts its event, whether it reloads or not.
        EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "Interstitial_ContentFailed"), 3);
    }
}

TEST(AdsManager, AFailedShowOfTheOtherFormats) {
    AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) {
        b.ads.appOpen.showFails = true;
        b.ads.rewarded.showFails = true;
    }));
    w.Run(3);
    w.Take();
    w.RaiseAppState(engine::AppLifecycle::Foreground);
    // The ad is shown one second after the return, which is 60 frames; five more let the failure
    // arrive.
    w.Run(65);
    // No new load follows here, unlike the rewarded ad below, which is destroyed and loaded again
    // at once.
    EXPECT_EQ(w.Take(), (Lines{"$$ App State changed to : Foreground", "$$ Showing app open ad.",
                               "## AppOpen_Shown", "## AppOpen_ContentFailed",
                               "$$ App open ad failed to open full screen content with error : Code: 1, "
                               "Message: The ad could not be shown."}));
    w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(w.Screen("upgrade")), "Length");
    w.Run(1);
    EXPECT_EQ(w.Take(),
              (Lines{"Showing rewarded ad.", "Destroying rewarded ad.", "Loading rewarded ad.",
                     "Rewarded ad failed to open full screen content with error : Code: 1, Message: The "
                     "ad could not be shown."}));
    // A show that fails grants nothing.
    EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "upgrade"), 0);
}

TEST(AdsManager, ForegroundReturnsShowTheAppOpenAdOnlyAfterOneHasLoaded) {
    // With 20 steps of latency, the first return below comes while the ad is still loading.
    AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) { b.ads.appOpen.latency = 20; }));
    w.Run(5);
    w.RaiseAppState(engine::AppLifecycle::Background);
    w.RaiseAppState(engine::AppLifecycle::Foreground);
    // Covers both the rest of the loading and the one-second delay, so a return that came too
    // early is not made up for once the ad is there.
    w.Run(80);
    EXPECT_EQ(w.world->Count("$$ App State changed to : Foreground"), 0u);
    EXPECT_FALSE(w.Sdk().FullScreen());
    w.Take();

    w.RaiseAppState(engine::AppLifecycle::Background);
    w.Run(1);
    EXPECT_EQ(w.Take(), Lines{"$$ App State changed to : Background"});
    w.RaiseAppState(engine::AppLifecycle::Foreground);
    // 59 frames at 1/60 s come to about 0.98 s, just short of the delay; the six after them pass
    // it.
    w.Run(59); // shown one second after the return
    EXPECT_FALSE(w.world->Logged("$$ Showing app open ad."));
    w.Run(6);
    EXPECT_EQ(w.Take(), (Lines{"$$ App State changed to : Foreground", "$$ Showing app open ad.",
                               "## AppOpen_Shown", "## AppOpen_Opened",
                               "$$ App open ad full screen content opened.", "## AppOpen_ImpressionRecoreded",
                               "$$ App open ad recorded an impression.", "$$ App open ad paid 12000 USD."}));
}

TEST(AdsManager, AnAppOpenAdIsShownForFourHoursAfterItsLoadAndStaysHeldAfter) {
    // The limit is sharp: one second under four hours still shows, exactly four hours does not.
    for (auto [age, shown] : {std::pair{4h - 1s, true}, std::pair{std::chrono::seconds(4h), false},
                              std::pair{std::chrono::seconds(5h), false}}) {
        AdsWorld w(WithTestClock());
        // Set before any frame runs, so the ad's load is stamped with this time.
        w.clock.now = sdk::DesktopClock::kStart + 24h;
        w.Run(3);
        // Only the game's clock jumps, while the frames go on from where they were, so the ad's
        // age has to be taken from the clock.
        w.clock.now += age;
        w.Take();
        w.RaiseAppState(engine::AppLifecycle::Foreground);
        w.Run(65);
        EXPECT_EQ(w.world->Logged("$$ Showing app open ad."), shown) << age.count();
        EXPECT_EQ(w.world->IsError("App open ad is not ready yet."), !shown) << age.count();
        // An ad that is too old is refused but kept.
        EXPECT_FALSE(w.world->Logged("$$ Destroying app open ad."));
    }
}

TEST(AdsManager, AClosedAppOpenAdIsFollowedByOneValidFromItsOwnLoad) {
    AdsWorld w(WithTestClock());
    w.clock.now = sdk::DesktopClock::kStart;
    w.Run(3);
    w.RaiseAppState(engine::AppLifecycle::Foreground);
    w.Run(65);
    ASSERT_EQ(w.Sdk().FullScreen()->format, AdFormat::AppOpen);
    // The hours pass while the first ad is on screen, so the second one loads at three hours and
    // counts its age from there.
    w.clock.now += 3h;
    w.Sdk().Close();
    w.Run(2);
    EXPECT_TRUE(w.world->Logged("$$ App open ad full screen content closed."));
    EXPECT_EQ(w.UnitsLoaded(AdFormat::AppOpen).size(), 2u);
    w.Take();

    w.clock.now += 3h; // six hours after the first load, three after the second
    w.RaiseAppState(engine::AppLifecycle::Foreground);
    w.Run(65);
    // Subscribed once: one line per return.
    EXPECT_EQ(w.world->Count("$$ App State changed to : Foreground"), 1u);
    EXPECT_TRUE(w.world->Logged("$$ Showing app open ad."));
}

TEST(AdsManager, ARewardCallsItsCallbackThenLogsItsEvents) {
    // Ten steps of latency leave a moment after the set-up when the rewarded ad is asked for but
    // not ready.
    AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) { b.ads.rewarded.latency = 10; }));
    RewardScreen& multiplier = w.Screen("multiplier");
    RewardScreen& upgrade = w.Screen("upgrade");
    w.Run(3);
    w.Take();
    w.journal.clear();

    // Not ready: nothing called, nothing counted, nothing loaded, and nothing kept for a later reward.
    w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(multiplier), "Paisaa");
    EXPECT_TRUE(w.world->IsError("Rewarded ad is not ready yet."));
    EXPECT_EQ(w.Take(), Lines{"Rewarded ad is not ready yet."});
    EXPECT_TRUE(w.journal.empty());
    // Still only the set-up's load: a press that finds no ad does not ask for another.
    EXPECT_EQ(w.UnitsLoaded(AdFormat::Rewarded).size(), 1u);

    w.Run(10);
    w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(upgrade), "Length");
    w.Run(4);
    // The callback comes before the events, and the second event is "RV_" with the name given to
    // the call, so "Length" gives "RV_Length".
    EXPECT_EQ(w.journal, (Lines{"upgrade", "RV_Watched", "RV_Length"}));
    EXPECT_TRUE(w.world->Logged("Rewarded ad granted a reward: 1 Reward"));
    EXPECT_TRUE(w.world->Logged("Rewarded ad paid 12000 USD."));
}

TEST(AdsManager, ARewardCallsTheCallbackOfTheAdThatWasShownNotOfALaterPress) {
    AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) {
        b.ads.rewarded.duration = 30;
        b.ads.rewarded.latency = 50;
    }));
    RewardScreen& upgrade = w.Screen("upgrade");
    RewardScreen& multiplier = w.Screen("multiplier");
    // Two frames until the load is asked for and 50 for its answer.
    w.Run(52);
    w.journal.clear();
    w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(upgrade), "Length");
    // Five steps into an ad of 30, so the reward is still to come.
    w.Run(5);
    // While the ad plays, another press finds no ad ready: the reward still goes to the screen that showed
    // it.
    w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(multiplier), "Paisaa");
    // Takes the ad past its 30 steps; with the five before it that makes 35.
    w.Run(30);
    EXPECT_EQ(w.journal, (Lines{"upgrade", "RV_Watched", "RV_Length"}));
}

TEST(AdsManager, NoCallbackWhenTheRewardIsSkippedOrItsScreenIsGone) {
    {
        // The ad plays and closes as usual but grants no reward.
        AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) { b.ads.rewarded.rewardSkipped = true; }));
        w.Run(3);
        w.journal.clear();
        w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(w.Screen("upgrade")), "Length");
        w.Run(10);
        w.Sdk().Close();
        w.Run(1);
        // Neither the callback nor the watched events: both hang on the reward, not on the close.
        EXPECT_TRUE(w.journal.empty());
        EXPECT_TRUE(w.world->Logged("Rewarded ad full screen content closed."));
    }
    {
        // Long enough for the scene to change while the ad is still playing.
        AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) { b.ads.rewarded.duration = 30; }));
        w.Run(3);
        w.journal.clear();
        w.Manager().ShowRewardAdWithDelegate(w.DelegateOf(w.Screen("multiplier")), "Paisaa");
        w.world->Load(R"({"objects": []})"); // the screen's scene goes; the manager stays
        w.Run(35);
        // The ad was watched all the same, so its events are counted; only the callback to the
        // lost screen falls away.
        EXPECT_EQ(w.journal, (Lines{"RV_Watched", "RV_Paisaa"}));
    }
}

TEST(AdsManager, ASecondManagerRemovesItsOwnComponentAndTheFirstKeepsItsAds) {
    AdsWorld w;
    w.Run(3);
    AdsManager* first = &w.Manager();
    const size_t loads = w.LoadCount();
    w.world->Load(AdsScene(R"("bShowBannerAtStart": true)"));
    // Fetched before any frame runs, because the second manager removes itself in the frames that
    // follow.
    auto* second = w.world->E().ActiveScene().Roots()[0]->GetComponent<AdsManager>();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    engine::Ref<AdsManager> secondRef = second; // freed at the end of the frame it goes in
    // A plain reference is enough here: only the component goes, and its object stays in the
    // scene.
    engine::SceneObject& secondObject = second->Object();
    w.Run(5);
    EXPECT_EQ(secondRef.Get(), nullptr);
    EXPECT_FALSE(secondObject.IsDestroyed());
    EXPECT_EQ(game::links::Ads, first);
    EXPECT_FALSE(first->IsDestroyed());
    // The second manager asked for no ads before it went.
    EXPECT_EQ(w.LoadCount(), loads);
    EXPECT_EQ(w.Sdk().VisibleBanners().size(), 1u);
    EXPECT_EQ(w.world->Count("$$ Admob Initialized"), 1u);
    // The first one's foreground handler is still there.
    w.Take();
    w.RaiseAppState(engine::AppLifecycle::Background);
    w.Run(1);
    EXPECT_EQ(w.Take(), Lines{"$$ App State changed to : Background"});

    // Gone, the manager is off the notifier and the next one starts afresh.
    w.world->E().Destroy(first->Object());
    // Destruction takes effect at the end of a frame, so the link is read only after one.
    w.Run(1);
    EXPECT_EQ(game::links::Ads, nullptr);
    // The flag is static and outlives the manager, so it has to be true again for the next one.
    EXPECT_TRUE(AdsManager::isFirstOpen);
    w.RaiseAppState(engine::AppLifecycle::Background);
    w.Run(1);
    EXPECT_EQ(w.Take(), Lines{});
}

TEST(AdsManager, ANotificationForAManagerThatIsGoneDoesNothing) {
    // Ten steps of latency, so the answer is still outstanding when the manager is destroyed.
    AdsWorld w(Behaviour([](sdk::SdkBehaviour& b) { b.ads.interstitial.latency = 10; }));
    w.Run(2); // the interstitial is loading
    w.world->E().Destroy(w.Manager().Object());
    w.Run(1);
    w.world->Load(R"({"objects": []})"); // frees what was destroyed in the surviving scene
    // Runs past the latency, so the SDK's answer falls due when the manager is already freed. A
    // notification still bound to it would touch freed memory or write the loaded line.
    w.Run(15);
    for (const auto& line : w.Take())
        EXPECT_EQ(line.find("Interstitial ad loaded"), std::string::npos) << line;
    EXPECT_EQ(game::links::Ads, nullptr);
}
