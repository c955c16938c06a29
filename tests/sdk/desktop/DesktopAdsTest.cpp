#include "sdk/desktop/DesktopAds.hpp"
#include "engine/core/MainThreadQueue.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sdk {
namespace {

using Events = std::vector<std::string>;

// Drives the stand-in the way the frame loop does and records what the game would
// be told, one word per notification.

class AdsTest : public ::testing::Test {
protected:
    DesktopAds& Ads() {
        if (!ads) ads = std::make_unique<DesktopAds>(behaviour, network, queue);
        return *ads;
    }

    // Frame step 2: the stand-in's tick, then the queue's drain.
    void Frames(int n = 1, float dt = 1.0f / 60.0f) {
        // Draining inside the loop delivers what a tick posts within the same frame, so n frames
        // of latency end on the nth pass.
        for (int i = 0; i < n; ++i) {
            Ads().Tick(dt);
            queue.Drain();
        }
    }

    // Starts a load of a full-screen format; the result lands in loaded / loadError.
    void Load(AdFormat format, std::string_view unit = "unit") {
        // A generic lambda because the three loads hand back different ad types; each converts to
        // the base pointer kept in loaded. A failed load passes a null ad, which clears the one
        // left by an earlier load.
        auto done = [this](auto ad, std::optional<Error> error) {
            ++loadsDone;
            loaded = ad;
            loadError = error;
        };
        // Whatever is not an interstitial or an app-open ad is loaded as rewarded, so banner
        // formats must not be passed here.
        if (format == AdFormat::Interstitial)
            Ads().LoadInterstitial(unit, {}, done);
        else if (format == AdFormat::AppOpen)
            Ads().LoadAppOpen(unit, {}, done);
        else
            Ads().LoadRewarded(unit, {}, done);
    }

    // Loads an ad of format to completion and subscribes the recorder on it.
    std::shared_ptr<FullScreenAd> Loaded(AdFormat format) {
        // The next load overwrites loaded, so a test that needs two ads must keep the returned
        // pointers.
        Load(format);
        Frames(behaviour.For(format).latency);
        // ASSERT_TRUE needs a function returning void, so this records the failure and returns
        // null; the callbacks are set only on a real ad.
        EXPECT_TRUE(loaded) << "no ad loaded";
        if (loaded) loaded->SetCallbacks(Recorder());
        return loaded;
    }

    // Finds the ad's kind at run time, because the rewarded Show takes a callback for the reward
    // while the others take nothing. An ad of none of the three kinds makes the last cast throw
    // std::bad_cast.
    void Show(FullScreenAd& ad) {
        if (auto* rewarded = dynamic_cast<RewardedAd*>(&ad))
            rewarded->Show([this](const Reward& r) {
                // The cast to int drops any fraction, which gives the short form "reward 1
                // Reward".
                events.push_back("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
            });
        else if (auto* interstitial = dynamic_cast<InterstitialAd*>(&ad))
            interstitial->Show();
        else
            dynamic_cast<AppOpenAd&>(ad).Show();
    }

    FullScreenCallbacks Recorder() {
        return {
            [this](const AdValue& v) {
                events.push_back("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode);
            },
            [this] { events.push_back("impression"); },
            [this] { events.push_back("clicked"); },
            [this] { events.push_back("opened"); },
            [this] { events.push_back("closed"); },
            [this](const Error& e) { events.push_back("failedToOpen " + e.Text()); },
        };
    }

    // Hands over the events and leaves the list empty, so the next check sees just what came after
    // this one.
    Events TakeEvents() { return std::exchange(events, {}); }

    AdsBehaviour behaviour;
    DesktopNetwork network;
    engine::MainThreadQueue queue; // declared before the stand-in: it outlives it
    std::unique_ptr<DesktopAds> ads;
    Events events;
    std::shared_ptr<FullScreenAd> loaded;
    std::optional<Error> loadError;
    // Tells a load that ended with neither ad nor error from one that has not ended: loaded and
    // loadError are empty in both cases.
    int loadsDone = 0;
};

// What a successful show reports, in this order, before any tap, reward or close. The amount is in
// millionths, so 12000 is 0.012 USD.
const Events kOpenEvents = {"opened", "impression", "paid 12000 USD"};

const AdFormat kFullScreenFormats[] = {AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded};

// A latency of n means the completion arrives on the nth frame, through the queue's drain.
TEST_F(AdsTest, AFullScreenLoadCompletesAtItsLatencyFrameAndOnlyThroughTheQueue) {
    for (AdFormat format : kFullScreenFormats) {
        for (int latency : {1, 4}) {
            SCOPED_TRACE(std::string(AdFormatName(format)) + " latency " + std::to_string(latency));
            ads.reset();
            loadsDone = 0;
            behaviour.For(format).latency = latency;
            Load(format);
            // With latency 4, frames 1 to 3 must bring nothing; with latency 1 the loop does not
            // run.
            for (int frame = 1; frame < latency; ++frame) {
                Frames();
                EXPECT_EQ(loadsDone, 0) << "frame " << frame;
            }
            // The due frame is taken apart by hand to look between its two steps: after Tick one
            // completion waits in the queue, and Drain runs it.
            Ads().Tick(1.0f / 60.0f);
            EXPECT_EQ(loadsDone, 0) << "the completion ran inside Tick, not from the queue";
            EXPECT_EQ(queue.Pending(), 1u);
            queue.Drain();
            // Fatal checks, since the lines below dereference loaded.
            ASSERT_EQ(loadsDone, 1);
            ASSERT_TRUE(loaded);
            EXPECT_FALSE(loadError);
            EXPECT_TRUE(loaded->CanShow());
        }
    }
}

// Covers the three ways a load ends without an ad: a configured failure, an empty result with no
// error, and no network.
TEST_F(AdsTest, AFailedLoadGivesTheConfiguredErrorOrNothing) {
    struct Case {
        const char* name;
        AdLoadResult load;
        bool online;
        std::optional<Error> error;
    };
    // The offline row is set to fill, so its error 2 can come only from the network being off.
    const Case cases[] = {
        {"fail", AdLoadResult::Fail, true, Error{9, "Configured failure."}},
        {"empty", AdLoadResult::Empty, true, std::nullopt},
        {"offline", AdLoadResult::Fill, false, Error{2, "Network error."}},
    };
    for (AdFormat format : kFullScreenFormats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(AdFormatName(format)) + " " + c.name);
            ads.reset();
            loadsDone = 0;
            behaviour.For(format).load = c.load;
            // Set for all rows, which shows that the empty and offline results do not pick up the
            // configured error.
            behaviour.For(format).loadError = {9, "Configured failure."};
            network.SetOnline(c.online);
            Load(format);
            Frames(behaviour.For(format).latency);
            ASSERT_EQ(loadsDone, 1);
            EXPECT_FALSE(loaded);
            EXPECT_EQ(loadError, c.error);
        }
    }
}

// Closes the ad after the countdown, one frame before its end, and well past it with the reward
// switched off. Just the first may grant the reward.
TEST_F(AdsTest, ARewardIsGrantedOnlyWhenTheCountdownRunsOutBeforeTheClose) {
    struct Case {
        const char* name;
        int closeAfter;
        bool skipped;
        Events afterOpen;
    };
    const int duration = 10;
    // With a duration of 10 the ad is closed after 10, 9 and 15 frames. The framesLeft values
    // expected below are then 0, 1 and 0, as the count stops at zero.
    const Case cases[] = {
        {"watched", duration, false, {"reward 1 Reward", "closed"}},
        {"closed early", duration - 1, false, {"closed"}},
        {"skipped", duration + 5, true, {"closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads.reset();
        events.clear();
        behaviour.rewarded.duration = duration;
        behaviour.rewarded.rewardSkipped = c.skipped;
        auto ad = Loaded(AdFormat::Rewarded);
        ASSERT_TRUE(ad);
        Show(*ad);
        // Show queues its notifications instead of calling back at once, so the recorder is still
        // empty until the next drain.
        EXPECT_TRUE(events.empty()) << "a notification ran inside Show";
        Frames(c.closeAfter);
        const bool watched = c.closeAfter >= duration && !c.skipped;
        EXPECT_EQ(Ads().FullScreen()->rewardGranted, watched);
        EXPECT_EQ(Ads().FullScreen()->framesLeft, std::max(duration - c.closeAfter, 0));
        EXPECT_TRUE(Ads().Close());
        // The ad leaves the screen inside Close, while "closed" is still waiting in the queue and
        // needs the frame that follows.
        EXPECT_FALSE(Ads().FullScreen());
        Frames();
        Events expected = kOpenEvents;
        expected.insert(expected.end(), c.afterOpen.begin(), c.afterOpen.end());
        EXPECT_EQ(TakeEvents(), expected);
    }
}

// With a duration of 3, two frames bring only the opening events and the third brings the reward,
// before any close. Five more frames show that the ended countdown neither grants again nor takes
// the ad down.
TEST_F(AdsTest, TheRewardArrivesOnTheFrameTheCountdownEndsWhileTheAdIsStillUp) {
    behaviour.rewarded.duration = 3;
    auto ad = Loaded(AdFormat::Rewarded);
    Show(*ad);
    Frames(2);
    EXPECT_EQ(TakeEvents(), kOpenEvents);
    Frames();
    EXPECT_EQ(TakeEvents(), Events{"reward 1 Reward"});
    EXPECT_TRUE(Ads().FullScreen());
    Frames(5);
    EXPECT_TRUE(events.empty()) << "the reward is granted once";
}

TEST_F(AdsTest, AFailedShowReportsTheConfiguredErrorAndUsesTheAdUp) {
    for (AdFormat format : kFullScreenFormats) {
        SCOPED_TRACE(AdFormatName(format));
        ads.reset();
        events.clear();
        behaviour.For(format).showFails = true;
        behaviour.For(format).showError = {5, "Cannot show."};
        auto ad = Loaded(format);
        Show(*ad);
        EXPECT_FALSE(Ads().FullScreen());
        EXPECT_FALSE(ad->CanShow());
        // Runs one frame past the full duration, so a countdown wrongly started by the failed show
        // would have time to report something.
        Frames(behaviour.For(format).duration + 1);
        EXPECT_EQ(TakeEvents(), Events{"failedToOpen Code: 5, Message: Cannot show."});
    }
}

// Separates two refusals: one because another ad is up, which leaves the ad usable, and one
// because the ad was already shown, which is final.
TEST_F(AdsTest, EachAdShowsOnceAndOnlyOneIsOnScreenAtATime) {
    auto first = Loaded(AdFormat::Interstitial);
    auto second = Loaded(AdFormat::AppOpen);
    Show(*first);
    Show(*second);
    Frames();
    // Both shows happen before the single drain, so the events arrive in the order of the calls,
    // with the refusal after the first ad's opening events.
    EXPECT_EQ(TakeEvents(),
              (Events{"opened", "impression", "paid 12000 USD",
                      "failedToOpen Code: 1, Message: Another full-screen ad is already showing."}));
    EXPECT_FALSE(first->CanShow());
    EXPECT_TRUE(second->CanShow()) << "a show refused for another ad leaves this one usable";
    EXPECT_EQ(Ads().FullScreen()->format, AdFormat::Interstitial);

    // Closing frees the screen at once, so the second ad can open before any frame runs. The first
    // is refused for being used up, not for a busy screen.
    Ads().Close();
    Show(*first);
    Show(*second);
    Frames();
    EXPECT_EQ(TakeEvents(), (Events{"closed", "failedToOpen Code: 1, Message: The ad has already been shown.",
                                    "opened", "impression", "paid 12000 USD"}));
    EXPECT_EQ(Ads().FullScreen()->format, AdFormat::AppOpen);
}

// Destroy before Show makes the ad unusable; Destroy while it is on screen ends the handle's use
// but not the showing.
TEST_F(AdsTest, ADestroyedAdCannotShowButOneOnScreenStillReportsItsRewardAndClose) {
    behaviour.rewarded.duration = 4;
    auto spare = Loaded(AdFormat::Rewarded);
    spare->Destroy();
    EXPECT_FALSE(spare->CanShow());
    Show(*spare);
    Frames();
    EXPECT_EQ(TakeEvents(), Events{"failedToOpen Code: 1, Message: The ad has been destroyed."});

    // The game's paid handler destroys the ad that is showing and loads the next.
    auto showing = Loaded(AdFormat::Rewarded);
    Show(*showing);
    showing->Destroy();
    // Four frames match the duration, so the countdown must have gone on after Destroy for the
    // reward to appear.
    Frames(4);
    Ads().Close();
    Frames();
    Events expected = kOpenEvents;
    expected.insert(expected.end(), {"reward 1 Reward", "closed"});
    EXPECT_EQ(TakeEvents(), expected);
}

// Close and Click return false when nothing is on screen, and then report nothing.
TEST_F(AdsTest, TheCloseControlAndTapsNeedAnAdOnScreen) {
    EXPECT_FALSE(Ads().Close());
    EXPECT_FALSE(Ads().Click());
    auto ad = Loaded(AdFormat::Interstitial);
    Show(*ad);
    EXPECT_TRUE(Ads().Click());
    EXPECT_TRUE(Ads().Close());
    // The first Close already cleared the screen, so this one is refused and "closed" appears once
    // in the list. No frame has run since Show, which is why the opening events still come first.
    EXPECT_FALSE(Ads().Close());
    Frames();
    Events expected = kOpenEvents;
    expected.insert(expected.end(), {"clicked", "closed"});
    EXPECT_EQ(TakeEvents(), expected);
}

TEST_F(AdsTest, TheAdOnScreenShowsItsKindUnitAndTimeLeft) {
    behaviour.appOpen.duration = 6;
    Load(AdFormat::AppOpen, "unit/app-open");
    Frames(behaviour.appOpen.latency);
    Show(*loaded);
    // One frame of half a second takes the count from 6 to 5, and 5 frames at that length make the
    // 2.5 seconds expected below.
    Frames(1, 0.5f);
    const auto screen = Ads().FullScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->format, AdFormat::AppOpen);
    EXPECT_EQ(screen->unitId, "unit/app-open");
    EXPECT_EQ(screen->framesLeft, 5);
    EXPECT_FLOAT_EQ(screen->secondsLeft, 2.5f);
    EXPECT_FALSE(screen->rewardGranted);
    // The word appears twice because the text puts "unit" in front of an id that itself starts
    // with "unit/".
    EXPECT_EQ(loaded->ResponseInfo(), "desktop stand-in, unit unit/app-open");
}

class BannerTest : public AdsTest {
protected:
    // Puts the banner's name in front of its events, so tests with several banners can tell them
    // apart. The lambdas copy name because they run long after this call has returned.
    std::shared_ptr<BannerView> Create(AdSize size, AdPosition position, std::string name) {
        auto view = Ads().CreateBanner("unit/" + name, size, position);
        view->SetCallbacks(
            {[this, name] { events.push_back(name + " loaded"); },
             [this, name](const Error& e) { events.push_back(name + " failed " + e.Text()); }});
        return view;
    }
};

TEST_F(BannerTest, BannersShowThemselvesOnceLoadedWithTheirAnchorAndSize) {
    // Makes the big banner finish later than the other, which holds while the default banner
    // latency is below 5.
    behaviour.bigBanner.latency = 5;
    auto banner = Create(AdSize::AnchoredAdaptiveFullWidth(), AdPosition::Bottom, "banner");
    auto big = Create(AdSize::MediumRectangle(), AdPosition::TopLeft, "big");
    banner->Load({});
    big->Load({});
    // Stops one frame short. The hand-run tick is the banner's last frame, and the 5 - latency
    // frames further down bring the total to the big banner's 5.
    Frames(behaviour.banner.latency - 1);
    EXPECT_TRUE(Ads().VisibleBanners().empty());
    Ads().Tick(1.0f / 60.0f);
    EXPECT_TRUE(events.empty());
    queue.Drain();
    EXPECT_EQ(TakeEvents(), Events{"banner loaded"});
    Frames(5 - behaviour.banner.latency);
    EXPECT_EQ(TakeEvents(), Events{"big loaded"});

    // Of the 400 by 800 screen the adaptive banner takes the full width, and its height of 60 is
    // 15% of the short side. The medium rectangle stays 300 by 250 whatever the screen.
    Ads().SetScreen(400, 800);
    const auto visible = Ads().VisibleBanners();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].format, AdFormat::Banner);
    EXPECT_EQ(visible[0].unitId, "unit/banner");
    EXPECT_EQ(visible[0].position, AdPosition::Bottom);
    EXPECT_EQ(visible[0].width, 400);
    EXPECT_EQ(visible[0].height, 60);
    // Create passes just a size, so the format is worked out from it: a medium rectangle counts as
    // BigBanner.
    EXPECT_EQ(visible[1].format, AdFormat::BigBanner);
    EXPECT_EQ(visible[1].position, AdPosition::TopLeft);
    EXPECT_EQ(visible[1].width, 300);
    EXPECT_EQ(visible[1].height, 250);

    // A phone on its side: the banner spans the long side and stays within 15% of the short one.
    Ads().SetScreen(780, 360);
    const auto turned = Ads().VisibleBanners();
    ASSERT_EQ(turned.size(), 2u);
    EXPECT_EQ(turned[0].width, 780);
    EXPECT_EQ(turned[0].height, 54);
    EXPECT_EQ(turned[1].width, 300);
    EXPECT_EQ(turned[1].height, 250);

    // A replay may name any screen an int holds: the banner is then as tall as a banner gets.
    Ads().SetScreen(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    const auto huge = Ads().VisibleBanners();
    ASSERT_EQ(huge.size(), 2u);
    EXPECT_EQ(huge[0].height, DesktopAds::LargestAdaptiveHeight(std::numeric_limits<int>::max()));
    // The literal pins the upper limit itself; the line above only shows that the helper and the
    // banner agree.
    EXPECT_EQ(huge[0].height, 90);
}

TEST_F(BannerTest, HiddenAndDestroyedBannersLeaveTheScreen) {
    auto banner = Create(AdSize::AnchoredAdaptiveFullWidth(), AdPosition::Top, "banner");
    banner->Load({});
    Frames(behaviour.banner.latency);
    // Hiding keeps the loaded ad, so Show brings it back without another load. Destroy is final.
    banner->Hide();
    EXPECT_TRUE(Ads().VisibleBanners().empty());
    banner->Show();
    EXPECT_EQ(Ads().VisibleBanners().size(), 1u);
    banner->Destroy();
    EXPECT_TRUE(Ads().VisibleBanners().empty());

    // Destroyed before its load ends: the load is dropped and nothing is told.
    auto early = Create(AdSize::MediumRectangle(), AdPosition::Center, "early");
    early->Load({});
    // One frame leaves the load still under way. After the destroy, enough frames pass for it to
    // have come due, and the list must hold nothing from "early".
    Frames();
    early->Destroy();
    Frames(behaviour.bigBanner.latency);
    EXPECT_EQ(TakeEvents(), Events{"banner loaded"});
    EXPECT_TRUE(Ads().VisibleBanners().empty());
}

// Settings belong to a format, so a failing big banner must not affect the other one.
TEST_F(BannerTest, EachBannerFormatFailsOnItsOwn) {
    behaviour.bigBanner.load = AdLoadResult::Fail;
    behaviour.bigBanner.loadError = {3, "No fill."};
    auto banner = Create(AdSize::AnchoredAdaptiveFullWidth(), AdPosition::Bottom, "banner");
    auto big = Create(AdSize::MediumRectangle(), AdPosition::Center, "big");
    banner->Load({});
    big->Load({});
    // Neither latency was changed here, so both loads end within the default number of frames.
    Frames(kDefaultLatencyFrames);
    EXPECT_EQ(TakeEvents(), (Events{"banner loaded", "big failed Code: 3, Message: No fill."}));
    ASSERT_EQ(Ads().VisibleBanners().size(), 1u);
    EXPECT_EQ(Ads().VisibleBanners()[0].format, AdFormat::Banner);

    // A view whose load failed can be loaded again. Offline, the network error takes the place of
    // the configured "No fill."
    network.SetOnline(false);
    big->Load({});
    Frames(kDefaultLatencyFrames);
    EXPECT_EQ(TakeEvents(), Events{"big failed Code: 2, Message: Network error."});
}

TEST_F(AdsTest, InitializationCompletesAfterItsLatency) {
    behaviour.initLatency = 3;
    int done = 0;
    // A status that is not ready adds 100 and a repeated call adds again, so only one ready
    // completion gives exactly 1.
    Ads().Initialize([&](const InitializationStatus& status) { done += status.ready ? 1 : 100; });
    Frames(2);
    EXPECT_EQ(done, 0);
    Frames();
    EXPECT_EQ(done, 1);
}

// Ad and banner handles can outlive the DesktopAds that made them, so calls on them must cope with
// its absence.
TEST_F(AdsTest, HandlesHeldPastTheStandInDoNothingAndQueuedNotificationsStillRun) {
    auto ad = Loaded(AdFormat::Rewarded);
    auto other = Loaded(AdFormat::Interstitial);
    auto banner = Ads().CreateBanner("unit", AdSize::MediumRectangle(), AdPosition::Top);
    Show(*other);
    // Destroyed while the opening events are still queued. They run on the next drain because they
    // need just the queue and the recorder, which live on in the fixture.
    ads.reset();
    queue.Drain();
    EXPECT_EQ(TakeEvents(), kOpenEvents);
    EXPECT_FALSE(ad->CanShow());
    Show(*ad);
    banner->Load({});
    banner->Destroy();
    queue.Drain();
    EXPECT_TRUE(events.empty());
}

// Loads are recorded when they are requested, in call order: no frame runs here, so none of the
// three has finished. The banner is entered by its Load, with the format its size implies.
TEST_F(AdsTest, EveryLoadIsRecordedWithItsUnit) {
    Load(AdFormat::Rewarded, "r");
    Ads().CreateBanner("b", AdSize::AnchoredAdaptiveFullWidth(), AdPosition::Top)->Load({});
    Load(AdFormat::Interstitial, "i");
    const auto& loads = Ads().Loads();
    // Fatal, because the lines below index the list.
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].format, AdFormat::Rewarded);
    EXPECT_EQ(loads[0].unitId, "r");
    EXPECT_EQ(loads[1].format, AdFormat::Banner);
    EXPECT_EQ(loads[1].unitId, "b");
    EXPECT_EQ(loads[2].format, AdFormat::Interstitial);
}

} // namespace
} // namespace sdk
