/*
 * Plays the ad service on the desktop: a load ends after its configured latency, with a result
 * taken from AdsBehaviour and NetworkStatus. Requests enter Impl through a handle or DesktopAds,
 * wait in its FrameScheduler and come back as posts on the MainThreadQueue. The handle, Impl and
 * queued notifications share one state object per ad, so a flag set through the handle is seen by
 * the others. Tick must run once a frame, since it ends loads and counts down the open ad. That ad
 * stays open until Close, even when its countdown is over.
 */
#include "sdk/desktop/DesktopAds.hpp"

#include "sdk/desktop/FrameScheduler.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

// The stand-in keeps its internals in a shared Impl so that ad handles, which the
// game may hold past the stand-in's end, reach it only through a weak pointer.
// Notifications are posted with the ad's own state, never with the Impl, so a
// notification queued before the stand-in went away still runs safely.

namespace sdk {

const AdUnits& TestAdUnits() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Both banner formats share one unit, as do the two rewarded ones.
    static const AdUnits units{DesktopAds::kTestBannerUnit,       DesktopAds::kTestBannerUnit,
                               DesktopAds::kTestInterstitialUnit, DesktopAds::kTestAppOpenUnit,
                               DesktopAds::kTestRewardedUnit,     DesktopAds::kTestRewardedUnit};
    return units;
}

namespace {

// These three errors carry the same code, so only the message tells them apart.
const Error kAlreadyShown{1, "The ad has already been shown."};
const Error kAnotherShowing{1, "Another full-screen ad is already showing."};
const Error kDestroyed{1, "The ad has been destroyed."};

struct BannerState {
    // Notify reads this at compile time: each state type chooses whether notifications still
    // queued at Destroy are dropped.
    static constexpr bool kDropWhenDestroyed = true;
    AdFormat format;
    std::string unitId;
    AdSize size;
    AdPosition position;
    BannerCallbacks callbacks;
    // Set by a fill and kept when a later load fails, so a banner already on screen stays there.
    bool loaded = false;
    // Independent of loaded: a banner hidden while its load is pending stays off the screen when
    // the ad arrives.
    bool hidden = false;
    bool destroyed = false;
};

struct FullScreenState {
    // An ad on screen keeps reporting after Destroy: the user is still looking at it.
    static constexpr bool kDropWhenDestroyed = false;
    AdFormat format;
    std::string unitId;
    FullScreenCallbacks callbacks;
    // Arrives with Show rather than SetCallbacks, and is stored only once the ad has really
    // opened.
    std::function<void(const Reward&)> onEarned;
    bool shown = false;
    bool destroyed = false;
    // Keeps the reward to one per ad, however often GrantIfWatched runs.
    bool rewardGranted = false;
};

// Posts one notification of state; the handler is read when it runs, so handlers set
// after the post are used, and copied first, so a handler may replace itself.
template <class State, class Callbacks, class... Args>
void Notify(engine::MainThreadQueue& queue, const std::shared_ptr<State>& state,
            std::function<void(Args...)> Callbacks::*member, std::decay_t<Args>... args) {
    // The task owns copies of the arguments, so an Error or AdValue passed as a temporary is still
    // valid when it runs. It also shares ownership of the state, so the handler is reached even if
    // the game has dropped the ad's handle.
    queue.Post([state, member, ... args = std::move(args)] {
        if constexpr (State::kDropWhenDestroyed) {
            if (state->destroyed) return;
        }
        auto handler = state->callbacks.*member;
        if (handler) handler(args...);
    });
}

} // namespace

// Must be owned by a shared_ptr, because EndLoad gives each new ad a weak_from_this. The network
// and the queue are held by reference and must outlive it; the behaviour is its own copy.
struct DesktopAds::Impl : std::enable_shared_from_this<Impl> {
    Impl(const AdsBehaviour& behaviour, const NetworkStatus& network, engine::MainThreadQueue& queue)
        : behaviour(behaviour), network(network), queue(queue) {}

    AdsBehaviour behaviour;
    const NetworkStatus& network;
    engine::MainThreadQueue& queue;
    FrameScheduler scheduler;
    // Length of the last frame that took time; used only to turn framesLeft into seconds.
    float frameTime = 1.0f / 60.0f;
    int screenWidth = 360;
    int screenHeight = 640;
    std::vector<std::shared_ptr<BannerState>> banners;
    // The one full-screen ad that is open, or null. Holding it here keeps its state alive if the
    // game lets go of the handle while the ad is on screen.
    std::shared_ptr<FullScreenState> showing;
    // Frames until the open ad counts as watched. It stops at 0 and does not close the ad.
    int framesLeft = 0;
    // Grows by one for each request when it is made, whatever its result turns out to be.
    std::vector<LoadRecord> loads;

    void LoadBanner(const std::shared_ptr<BannerState>& state) {
        loads.push_back({state->format, state->unitId});
        // The raw this relies on the scheduler being a member of Impl, stepped from its Tick.
        // Network and fill result are read when the latency ends, so going offline during the wait
        // fails the load.
        scheduler.Schedule(behaviour.For(state->format).latency, [this, state] {
            // Destroy may have come during the wait; the load then ends without a result.
            if (state->destroyed) return;
            const AdFormatBehaviour& b = behaviour.For(state->format);
            if (!network.Online()) {
                Notify(queue, state, &BannerCallbacks::onFailedToLoad, kOfflineError);
            } else if (b.load == AdLoadResult::Fill) {
                state->loaded = true;
                Notify(queue, state, &BannerCallbacks::onLoaded);
            } else {
                Notify(queue, state, &BannerCallbacks::onFailedToLoad, b.loadError);
            }
        });
    }

    template <class Handle, class AdType>
    void LoadFullScreen(AdFormat format, std::string_view unitId, LoadCompletion<AdType> onDone) {
        loads.push_back({format, std::string(unitId)});
        // The unit is copied to a string because the caller's view may not last until the load
        // ends.
        scheduler.Schedule(behaviour.For(format).latency,
                           [this, format, unit = std::string(unitId), onDone = std::move(onDone)] {
                               EndLoad<Handle>(format, unit, onDone);
                           });
    }

    // Neither an ad nor an error is the empty result a faulty network can give.
    template <class Handle, class AdType>
    void EndLoad(AdFormat format, const std::string& unit, const LoadCompletion<AdType>& onDone) {
        const AdFormatBehaviour& b = behaviour.For(format);
        std::optional<Error> error;
        // Being offline takes precedence over the configured result, so the error is kOfflineError
        // even when b.load is Fill or Fail.
        if (!network.Online()) error = kOfflineError;
        if (!error && b.load == AdLoadResult::Fail) error = b.loadError;
        std::shared_ptr<AdType> ad;
        if (!error && b.load == AdLoadResult::Fill) {
            auto state = std::make_shared<FullScreenState>();
            state->format = format;
            state->unitId = unit;
            ad = std::make_shared<Handle>(weak_from_this(), std::move(state));
        }
        queue.Post([onDone, ad, error] {
            if (onDone) onDone(ad, error);
        });
    }

    // Returns the first reason that applies, or nothing when the ad may open. An ad both shown and
    // destroyed reports kDestroyed. With showFails set, the first attempt gives showError and the
    // next one kAlreadyShown.
    std::optional<Error> ShowError(FullScreenState& state) const {
        if (state.destroyed) return kDestroyed;
        if (state.shown) return kAlreadyShown;
        if (showing) return kAnotherShowing; // refused, but the ad stays usable
        const AdFormatBehaviour& b = behaviour.For(state.format);
        if (!b.showFails) return std::nullopt;
        state.shown = true; // a failed show uses the ad up
        return b.showError;
    }

    void Show(const std::shared_ptr<FullScreenState>& state, std::function<void(const Reward&)> onEarned) {
        if (auto error = ShowError(*state)) {
            Notify(queue, state, &FullScreenCallbacks::onFailedToOpen, *error);
            return;
        }
        // Marked at once rather than when onOpened runs, so a second Show in the same frame is
        // refused.
        state->shown = true;
        state->onEarned = std::move(onEarned);
        showing = state;
        framesLeft = behaviour.For(state->format).duration;
        // Posted in the order the game is to see them: opened, impression, paid, and after these
        // any reward.
        Notify(queue, state, &FullScreenCallbacks::onOpened);
        Notify(queue, state, &FullScreenCallbacks::onImpressionRecorded);
        Notify(queue, state, &FullScreenCallbacks::onPaid,
               AdValue{kPaidValueMicros, std::string(kPaidCurrency)});
        // Tick grants only on the step from 1 to 0, so an ad whose duration is already 0 gets its
        // reward here.
        GrantIfWatched();
    }

    void GrantIfWatched() {
        // Needs an open rewarded ad whose countdown is over. Closing early clears showing, so the
        // reward is then never granted.
        if (!showing || framesLeft > 0 || showing->format != AdFormat::Rewarded || showing->rewardGranted)
            return;
        if (behaviour.rewarded.rewardSkipped) return;
        showing->rewardGranted = true;
        queue.Post([onEarned = showing->onEarned] {
            if (onEarned) onEarned(Reward{kRewardAmount, std::string(kRewardType)});
        });
    }

    void Tick(float dt) {
        // A frame of zero length keeps the previous value, so the seconds left do not drop to 0
        // while time stands still.
        if (dt > 0) frameTime = dt;
        scheduler.Tick();
        // Only the list entry goes; a view or a pending load that shares the state keeps it alive.
        std::erase_if(banners, [](const auto& banner) { return banner->destroyed; });
        // With a duration of 2, the first Tick leaves 1 and the second reaches 0 and grants. Later
        // frames stop at the framesLeft test.
        if (showing && framesLeft > 0 && --framesLeft == 0) GrantIfWatched();
    }
};

namespace {

class DesktopBannerView final : public BannerView {
public:
    DesktopBannerView(std::weak_ptr<DesktopAds::Impl> ads, std::shared_ptr<BannerState> state)
        : ads_(std::move(ads)), state_(std::move(state)) {}

    void SetCallbacks(BannerCallbacks callbacks) override { state_->callbacks = std::move(callbacks); }
    void Load(const AdRequest&) override {
        // The lock fails once DesktopAds is gone, and the request is then ignored.
        if (auto ads = ads_.lock(); ads && !state_->destroyed) ads->LoadBanner(state_);
    }
    void Show() override { state_->hidden = false; }
    void Hide() override { state_->hidden = true; }
    void Destroy() override { state_->destroyed = true; }

private:
    std::weak_ptr<DesktopAds::Impl> ads_;
    std::shared_ptr<BannerState> state_;
};

// Shared body of the three full-screen handles; Base supplies the interface, and each subclass
// adds the Show that its interface declares.
template <class Base> class DesktopFullScreenAd : public Base {
public:
    DesktopFullScreenAd(std::weak_ptr<DesktopAds::Impl> ads, std::shared_ptr<FullScreenState> state)
        : ads_(std::move(ads)), state_(std::move(state)) {}

    void SetCallbacks(FullScreenCallbacks callbacks) override { state_->callbacks = std::move(callbacks); }
    // Does not look at other ads: it can be true while one is open, and Show then reports
    // kAnotherShowing.
    bool CanShow() const override { return !state_->destroyed && !state_->shown && !ads_.expired(); }
    std::string ResponseInfo() const override { return "desktop stand-in, unit " + state_->unitId; }
    void Destroy() override { state_->destroyed = true; }

protected:
    void ShowWith(std::function<void(const Reward&)> onEarned) {
        if (auto ads = ads_.lock()) ads->Show(state_, std::move(onEarned));
    }

private:
    std::weak_ptr<DesktopAds::Impl> ads_;
    std::shared_ptr<FullScreenState> state_;
};

class DesktopInterstitial final : public DesktopFullScreenAd<InterstitialAd> {
public:
    using DesktopFullScreenAd::DesktopFullScreenAd;
    // No reward handler: GrantIfWatched passes over formats other than Rewarded.
    void Show() override { ShowWith({}); }
};

class DesktopAppOpen final : public DesktopFullScreenAd<AppOpenAd> {
public:
    using DesktopFullScreenAd::DesktopFullScreenAd;
    void Show() override { ShowWith({}); }
};

class DesktopRewarded final : public DesktopFullScreenAd<RewardedAd> {
public:
    using DesktopFullScreenAd::DesktopFullScreenAd;
    void Show(std::function<void(const Reward&)> onEarned) override { ShowWith(std::move(onEarned)); }
};

} // namespace

DesktopAds::DesktopAds(const AdsBehaviour& behaviour, const NetworkStatus& network,
                       engine::MainThreadQueue& queue)
    : impl_(std::make_shared<Impl>(behaviour, network, queue)) {}

// Releases the lasting strong reference to Impl, so the weak pointers in handles expire and
// CanShow turns false.
DesktopAds::~DesktopAds() = default;

void DesktopAds::Initialize(std::function<void(const InitializationStatus&)> onDone) {
    // Captures the queue's address instead of Impl, as the completion needs nothing else. Loads do
    // not wait for it.
    impl_->scheduler.Schedule(impl_->behaviour.initLatency,
                              [queue = &impl_->queue, onDone = std::move(onDone)] {
                                  queue->Post([onDone] {
                                      if (onDone) onDone(InitializationStatus{});
                                  });
                              });
}

std::shared_ptr<BannerView> DesktopAds::CreateBanner(std::string_view unitId, AdSize size,
                                                     AdPosition position) {
    auto state = std::make_shared<BannerState>();
    // The size alone decides the format, and so which behaviour entry the banner follows: any
    // fixed size counts as BigBanner.
    state->format =
        size.kind == AdSize::Kind::AnchoredAdaptiveFullWidth ? AdFormat::Banner : AdFormat::BigBanner;
    state->unitId = unitId;
    state->size = size;
    state->position = position;
    // The list and the view share this state, which is how Hide or Destroy on the view reaches
    // VisibleBanners.
    impl_->banners.push_back(state);
    return std::make_shared<DesktopBannerView>(impl_, std::move(state));
}

void DesktopAds::LoadInterstitial(std::string_view unitId, const AdRequest&,
                                  LoadCompletion<InterstitialAd> onDone) {
    impl_->LoadFullScreen<DesktopInterstitial>(AdFormat::Interstitial, unitId, std::move(onDone));
}

void DesktopAds::LoadAppOpen(std::string_view unitId, const AdRequest&, LoadCompletion<AppOpenAd> onDone) {
    impl_->LoadFullScreen<DesktopAppOpen>(AdFormat::AppOpen, unitId, std::move(onDone));
}

void DesktopAds::LoadRewarded(std::string_view unitId, const AdRequest&, LoadCompletion<RewardedAd> onDone) {
    impl_->LoadFullScreen<DesktopRewarded>(AdFormat::Rewarded, unitId, std::move(onDone));
}

void DesktopAds::Tick(float frameTime) {
    impl_->Tick(frameTime);
}

std::vector<DesktopAds::BannerOnScreen> DesktopAds::VisibleBanners() const {
    std::vector<BannerOnScreen> visible;
    for (const auto& banner : impl_->banners) {
        if (banner->destroyed || !banner->loaded || banner->hidden) continue;
        // An adaptive size is worked out on each call, so it follows the latest SetScreen; a fixed
        // one ignores the screen.
        const bool adaptive = banner->size.kind == AdSize::Kind::AnchoredAdaptiveFullWidth;
        visible.push_back(
            {banner->format, banner->unitId, banner->position,
             adaptive ? impl_->screenWidth : banner->size.width,
             adaptive ? AdaptiveHeight(impl_->screenWidth, impl_->screenHeight) : banner->size.height});
    }
    return visible;
}

std::optional<DesktopAds::FullScreenOnScreen> DesktopAds::FullScreen() const {
    if (!impl_->showing) return std::nullopt;
    const auto& ad = *impl_->showing;
    // Seconds are an estimate from the last frame's length: 120 frames left at 1/60 s give 2
    // seconds.
    return FullScreenOnScreen{ad.format, ad.unitId, impl_->framesLeft,
                              static_cast<float>(impl_->framesLeft) * impl_->frameTime, ad.rewardGranted};
}

bool DesktopAds::Close() {
    if (!impl_->showing) return false;
    // The local pointer keeps the state alive for the post. With showing empty before onClosed
    // runs, that handler can open another ad.
    auto ad = std::move(impl_->showing);
    impl_->showing = nullptr;
    Notify(impl_->queue, ad, &FullScreenCallbacks::onClosed);
    return true;
}

bool DesktopAds::Click() {
    if (!impl_->showing) return false;
    // Leaves the ad open and its countdown running, so each further click is reported too.
    Notify(impl_->queue, impl_->showing, &FullScreenCallbacks::onClicked);
    return true;
}

// 15 % of a side, worked in 64 bits: a replayed screen may be any size an int holds.
static int FifteenPercent(int side) {
    // The division drops the fraction: a side of 333 gives 49.
    return static_cast<int>(std::min<long long>(side * 15LL / 100, std::numeric_limits<int>::max()));
}

int DesktopAds::LargestAdaptiveHeight(int screenHeight) {
    return std::clamp(FifteenPercent(screenHeight), kSmallestAdaptiveHeight, kLargestAdaptiveHeight);
}

int DesktopAds::AdaptiveHeight(int screenWidth, int screenHeight) {
    // A 360 by 640 screen gives 54 from the width and 96 from the height, each then held to the
    // limits. The upper bound has itself been raised to at least kSmallestAdaptiveHeight, as
    // std::clamp needs bounds in order.
    return std::clamp(FifteenPercent(screenWidth), kSmallestAdaptiveHeight,
                      LargestAdaptiveHeight(screenHeight));
}

void DesktopAds::SetScreen(int width, int height) {
    // Zero or negative sides become 1, so banner widths and heights are worked out from a positive
    // screen.
    impl_->screenWidth = std::max(width, 1);
    impl_->screenHeight = std::max(height, 1);
}

const std::vector<DesktopAds::LoadRecord>& DesktopAds::Loads() const {
    return impl_->loads;
}

} // namespace sdk
