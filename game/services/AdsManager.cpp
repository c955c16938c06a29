/*
 * Requests, holds and shows banner, interstitial, app-open and rewarded ads through the SDK, from
 * one manager that survives scene changes. No ad is requested until ConsentStepEnded finds that
 * ads are allowed; SetUp then initialises the SDK once a network is there, and its callback starts
 * the first loads. A full-screen ad is loaded, held, shown, and loaded anew when it closes, while
 * a failed load is repeated from Update after a growing wait. The stored ads-off switch stops the
 * other formats from being requested but leaves the rewarded ad alone.
 */
#include "game/services/AdsManager.hpp"

// Every SDK handler is bound weakly to the manager (WeakHandler): a notification
// that arrives after the manager's memory is gone does nothing. The handlers run on
// the main thread, since the SDK delivers through the main-thread queue.

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/CharConv.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/services/AnalyticsLogger.hpp"
#include "game/services/ConsentManager.hpp"
#include "game/services/WeakHandler.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"
#include "sdk/Services.hpp"

namespace game {

// Guards the app-state subscription. The first app-open ad to load clears it, so later loads do
// not add a second listener that would ask for the ad twice on each return to the foreground.
bool AdsManager::isFirstOpen = true;

namespace {

// Shortest text that reads back as the same number: 1 -> "1", 2.5 -> "2.5".
std::string Number(double value) {
    // The shortest round-trip form of a double needs at most 24 characters, so 32 leave room to
    // spare.
    std::array<char, 32> buffer{};
    auto [end, ec] = engine::ToChars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("NaN");
}

std::string Paid(std::string_view what, const sdk::AdValue& value) {
    // The amount is logged in micros, millionths of the currency unit, without conversion: 2500
    // with USD means 0.0025 dollars.
    return std::string(what) + " paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".";
}

} // namespace

const engine::AutoRegistration AdsManager::registration{[](engine::ComponentRegistry& r) {
    // A binding has to match these strings, not the method names, and some differ: REDDOG runs
    // RemoveAds, DestroyInterAd runs DestroyInterstitialAd and LoadAppOnenAd runs LoadAppOpenAd.
    r.Register<AdsManager>("AdsManager")
        .Op("REDDOG", &AdsManager::RemoveAds)
        .Op("RequestBanner", &AdsManager::RequestBanner)
        .Op("CloseBannerAd", &AdsManager::CloseBannerAd)
        .Op("RequestBigBanner", &AdsManager::RequestBigBanner)
        .Op("CloseBigBannerAd", &AdsManager::CloseBigBannerAd)
        .Op("LoadInterstitialAd", &AdsManager::LoadInterstitialAd)
        .Op("ShowInterstitialAd", &AdsManager::ShowInterstitialAd)
        .Op("DestroyInterAd", &AdsManager::DestroyInterstitialAd)
        .Op("LogResponseInfo", &AdsManager::LogResponseInfo)
        .Op("LoadAppOnenAd", &AdsManager::LoadAppOpenAd)
        .Op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd)
        .Op("DestroyAppOpenAd", &AdsManager::DestroyAppOpenAd)
        .Op("LoadRewardAd", &AdsManager::LoadRewardAd)
        .Op("DestroyRewardAd", &AdsManager::DestroyRewardAd)
        .Op("LogRewardResponseInfo", &AdsManager::LogRewardResponseInfo);
}};

void AdsManager::Fields(engine::FieldVisitor& v) {
    v.Visit("AllIdsData", AllIdsData);
    v.Visit("BannerAdPosition", BannerAdPosition);
    v.Visit("BannerBigAdPosition", BannerBigAdPosition);
    v.Visit("bShowBannerAtStart", bShowBannerAtStart);
    v.Visit("showTestAds", showTestAds);
}

void AdsManager::OnCreate() {
    // The first manager keeps the link and stays across scene loads. A later one only asks for its
    // own removal; Start, Update and OnDestroy compare themselves with the link so that it does no
    // work in the meantime.
    if (links::Ads) {
        GetEngine().Destroy(*this);
        return;
    }
    links::Ads = this;
    GetScenes().DontDestroyOnLoad(Object());
}

void AdsManager::OnDestroy() {
    // A duplicate has no listeners to remove, and it must not reach the reset of isFirstOpen
    // below, or the live manager would subscribe a second time.
    if (links::Ads != this) return;
    if (consentListener_) ConsentManager::RemoveStepListener(*consentListener_);
    consentListener_.reset();
    if (appStateListener_)
        if (sdk::AppStateSource* appState = AppState()) appState->RemoveAppStateListener(*appStateListener_);
    appStateListener_.reset();
    // The next manager subscribes again on its first app-open load.
    isFirstOpen = true;
}

void AdsManager::Start() {
    // A duplicate waits here for its removal at the end of the frame.
    if (links::Ads != this) return;
    // The listener is added before the direct check, so a consent step that ends later is still
    // heard. Running the check more than once does no harm, because adsAllowed_ lets it through a
    // single time.
    consentListener_ =
        ConsentManager::AddStepListener(WeakHandler(*this, [](AdsManager& m) { m.ConsentStepEnded(); }));
    // A choice stored on an earlier launch lets ads go at once.
    ConsentStepEnded();
}

void AdsManager::ConsentStepEnded() {
    if (adsAllowed_ || !ConsentAllows()) return;
    // Set before the calls below, because the banner requests test it and would otherwise just put
    // themselves back in waiting.
    adsAllowed_ = true;
    SetUp();
    // The exchange clears the flag as it reads it, so a request remembered from before consent is
    // carried out once.
    if (std::exchange(bannerWaiting_, false)) RequestBanner();
    if (std::exchange(bigBannerWaiting_, false)) RequestBigBanner();
}

bool AdsManager::ConsentAllows() const {
    auto* services = GetEngine().Service<sdk::Services>();
    // Without the SDK services there is no consent to ask for and the answer is yes; the requests
    // still do nothing, because Sdk() then returns null.
    return !services || services->GetConsent().CanRequestAds();
}

void AdsManager::SetUp() {
    if (setUp_) return;
    // Leaving here or for want of the SDK keeps setUp_ false, which is what makes Update try again
    // on the next frame.
    if (GetEngine().GetPlatform().Reachability() == engine::NetworkReachability::NotReachable) return;
    sdk::Ads* ads = Sdk();
    if (!ads) return;
    // Set before Initialize reports back, so that Update does not start a second initialisation
    // while the first is running.
    setUp_ = true;
    // The first loads wait for this callback, which comes once the SDK has finished initialising.
    ads->Initialize(WeakHandler(*this, [](AdsManager& m, const sdk::InitializationStatus&) {
        m.LogPrefixed("Admob Initialized");
        if (m.bShowBannerAtStart) m.RequestBanner();
        m.LoadInterstitialAd();
        m.LoadAppOpenAd();
        m.LoadRewardAd();
    }));
}

void AdsManager::Update() {
    if (links::Ads != this) return;
    // Offline at first: the set-up runs once the network is back.
    if (adsAllowed_ && !setUp_) SetUp();
    const double now = GetTime().time;
    for (int format = 0; format < kRetried; ++format) {
        Retry& retry = retries_[format];
        if (!retry.pending || now < retry.due) continue;
        // Cleared before the load starts. If that load fails as well, LoadFailed sets it again
        // with a later due time.
        retry.pending = false;
        // Tested again here because ads may have been switched off after the retry was scheduled.
        if (SwitchedOff(static_cast<Retried>(format))) continue;
        if (format == kInterstitial) LoadInterstitialAd();
        if (format == kAppOpen) LoadAppOpenAd();
        if (format == kRewarded) LoadRewardAd();
    }
}

// Ads off ("rrr") stops the formats it switches off; the rewarded ad is the player's choice and comes
// back whatever it says.
bool AdsManager::SwitchedOff(Retried format) const {
    return format != kRewarded && AdsRemoved();
}

void AdsManager::LoadFailed(Retried format) {
    if (SwitchedOff(format)) return;
    Retry& retry = retries_[format];
    retry.pending = true;
    // The present wait sets the due time and is doubled only afterwards. A failure at 100 s with a
    // wait of 8 is retried at 108, and the next wait is 16, or kRetryCapSeconds if that is less.
    retry.due = GetTime().time + retry.wait;
    retry.wait = std::min(retry.wait * 2, kRetryCapSeconds);
}

void AdsManager::Loaded(Retried format) {
    // A fresh Retry drops a pending reload and puts the wait back to its starting length, so the
    // next failure does not inherit the long wait of an earlier run.
    retries_[format] = Retry{};
}

sdk::Ads* AdsManager::Sdk() const {
    auto* services = GetEngine().Service<sdk::Services>();
    // Null when the engine has no SDK services; each caller checks before it asks for an ad.
    return services ? &services->GetAds() : nullptr;
}

sdk::AppStateSource* AdsManager::AppState() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? &services->GetAppState() : nullptr;
}

AdsManager::TimePoint AdsManager::Now() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? services->GetClock().Now() : TimePoint{};
}

void AdsManager::Event(std::string_view name) {
    // Without a logger the event is dropped, not kept for later.
    if (links::Analytics) links::Analytics->LogEvent(name);
}

void AdsManager::LogPrefixed(std::string_view log) {
    GetLog().Info("$$ " + std::string(log));
}

// ---- ads-off switch ----

void AdsManager::RemoveAds() {
    StoredProgress::Write(engine::Settings(GetEngine()), StoredProgress::kAdsRemoved, 1);
    engine::Settings(GetEngine()).Save();
    CloseBannerAd();
}

bool AdsManager::AdsRemoved() const {
    // Only a stored 1 counts as ads off; another number leaves them on.
    return StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kAdsRemoved) == 1;
}

// ---- banners ----

sdk::BannerCallbacks AdsManager::BannerHandlers() {
    sdk::BannerCallbacks callbacks;
    callbacks.onLoaded = WeakHandler(*this, [](AdsManager& m) { m.LogPrefixed("Banner Shown"); });
    // A failed banner is logged and nothing more; the retry table covers only the three
    // full-screen formats.
    callbacks.onFailedToLoad = WeakHandler(*this, [](AdsManager& m, const sdk::Error& error) {
        m.GetLog().Error("Banner view failed to load an ad with error : " + error.Text());
    });
    return callbacks;
}

std::shared_ptr<sdk::BannerView> AdsManager::NewBanner(std::shared_ptr<sdk::BannerView>& slot,
                                                       std::string_view unit, sdk::AdSize size,
                                                       sdk::AdPosition position) {
    // Checked before the slot is touched, so a missing SDK leaves the present banner where it is.
    sdk::Ads* ads = Sdk();
    if (!ads) return nullptr;
    // The slot is the caller's member, taken by reference. The old view is destroyed before its
    // pointer is overwritten, as dropping the pointer alone would not ask the SDK to take the
    // banner down.
    if (slot) slot->Destroy();
    slot = ads->CreateBanner(unit, size, position);
    if (!slot) return nullptr;
    // Set before Load, so that the handlers are in place whenever the result comes.
    slot->SetCallbacks(BannerHandlers());
    slot->Load(sdk::AdRequest{});
    return slot;
}

void AdsManager::RequestBanner() {
    // With ads off the request is dropped. It is tested before consent, so such a request is not
    // remembered either.
    if (AdsRemoved()) return;
    if (!adsAllowed_) {
        // Only a flag is kept: several requests made before consent lead to one banner when
        // ConsentStepEnded runs.
        bannerWaiting_ = true;
        return;
    }
    // showTestAds picks the test unit here, as it does for the other formats; otherwise the unit
    // comes from AllIdsData.
    NewBanner(_bannerView, showTestAds ? testBannerAdId : AllIdsData.BannerAdId,
              sdk::AdSize::AnchoredAdaptiveFullWidth(), BannerAdPosition);
}

void AdsManager::RequestBigBanner() {
    if (AdsRemoved()) return;
    if (!adsAllowed_) {
        bigBannerWaiting_ = true;
        return;
    }
    NewBanner(_bigBannerView, showTestAds ? testBigBannerAdId : AllIdsData.BigBannerId,
              sdk::AdSize::MediumRectangle(), BannerBigAdPosition);
}

void AdsManager::CloseBannerAd() {
    // Also cancels a request still waiting for consent; without this, a banner closed early would
    // appear once ads are allowed.
    bannerWaiting_ = false;
    if (!_bannerView) return;
    LogPrefixed("Destroying banner view.");
    _bannerView->Destroy();
    _bannerView.reset();
}

void AdsManager::CloseBigBannerAd() {
    // Cancels a waiting request in the same way, before the early return, because a waiting banner
    // has no view yet.
    bigBannerWaiting_ = false;
    if (!_bigBannerView) return;
    LogPrefixed("Destroying Bigbanner view.");
    _bigBannerView->Destroy();
    _bigBannerView.reset();
}

// ---- interstitial ----

void AdsManager::LoadInterstitialAd() {
    // Before ads are allowed the set-up will load it; nothing is asked or counted yet.
    if (!adsAllowed_) return;
    // This load takes the place of a scheduled retry; left pending, Update would load again and
    // throw this ad away.
    retries_[kInterstitial].pending = false;
    // Sent before the ads-off test, so the event counts calls made after consent and not loads
    // that reach the SDK.
    Event("Interstitial_Requested");
    if (AdsRemoved()) return;
    // The held ad goes before its successor arrives, so until the new load ends ShowInterstitialAd
    // finds nothing to show.
    if (_interstitialAd) DestroyInterstitialAd();
    sdk::Ads* ads = Sdk();
    if (!ads) return;
    LogPrefixed("Loading interstitial ad.");
    ads->LoadInterstitial(showTestAds ? testInterstitialAdId : AllIdsData.InterstitialAdId, sdk::AdRequest{},
                          WeakHandler(*this, [](AdsManager& m, auto ad, auto error) {
                              m.InterstitialLoaded(std::move(ad), std::move(error));
                          }));
}

void AdsManager::InterstitialLoaded(std::shared_ptr<sdk::InterstitialAd> ad,
                                    std::optional<sdk::Error> error) {
    // The error is tested before the null ad, so a failed load that brings no ad is counted as
    // FailToLoad; NullAd is left for a load that gives neither. Both lead to a retry.
    if (error) {
        Event("Interstitial_FailToLoad");
        GetLog().Error("Interstitial ad failed to load an ad with error : " + error->Text());
        return LoadFailed(kInterstitial);
    }
    if (!ad) {
        Event("Interstitial_NullAd");
        GetLog().Error("Unexpected error: Interstitial load event fired with null ad and null error.");
        return LoadFailed(kInterstitial);
    }
    Loaded(kInterstitial);
    Event("Interstitial_Loaded");
    LogPrefixed("Interstitial ad loaded with response : " + ad->ResponseInfo());
    // The manager owns its ads: one it still holds goes before it is replaced.
    if (_interstitialAd && _interstitialAd != ad) _interstitialAd->Destroy();
    _interstitialAd = ad;

    sdk::FullScreenCallbacks c;
    c.onPaid = WeakHandler(
        *this, [](AdsManager& m, const sdk::AdValue& v) { m.LogPrefixed(Paid("Interstitial ad", v)); });
    c.onImpressionRecorded = WeakHandler(*this, [](AdsManager& m) {
        m.Event("Interstitial_ImpressionRecorded");
        m.LogPrefixed("Interstitial ad recorded an impression.");
    });
    c.onClicked = WeakHandler(*this, [](AdsManager& m) { m.LogPrefixed("Interstitial ad was clicked."); });
    c.onOpened = WeakHandler(
        *this, [](AdsManager& m) { m.LogPrefixed("Interstitial ad full screen content opened."); });
    // Closing starts the next load, so that an ad can be ready by the time one is next asked for.
    c.onClosed = WeakHandler(*this, [](AdsManager& m) {
        m.LogPrefixed("Interstitial ad full screen content closed.");
        m.LoadInterstitialAd();
    });
    c.onFailedToOpen =
        WeakHandler(*this, [](AdsManager& m, const sdk::Error& error) { m.InterstitialFailedToShow(error); });
    ad->SetCallbacks(std::move(c));
}

void AdsManager::InterstitialFailedToShow(const sdk::Error& error) {
    Event("Interstitial_ContentFailed");
    GetLog().Error("Interstitial ad failed to open full screen content with error : " + error.Text());
    // Reloads at most once every delayInSeconds of game time.
    if (static_cast<float>(GetTime().time) - lastCalledTime > delayInSeconds) {
        LoadInterstitialAd();
        // Moved only when a reload is made. With a delay of 30 and no recent reload, failures at
        // 100, 110 and 131 reload at 100 and 131; the one at 110 does not push the window back.
        lastCalledTime = static_cast<float>(GetTime().time);
    }
}

void AdsManager::ShowInterstitialAd() {
    if (AdsRemoved()) return;
    // An ad can be held and still be unable to show, so both are tested. Nothing is loaded from
    // here: that is left to the closed handler and the retries.
    if (!_interstitialAd || !_interstitialAd->CanShow()) {
        GetLog().Error("Interstitial ad is not ready yet.");
        return;
    }
    LogPrefixed("Showing interstitial ad.");
    Event("Interstitial_Shown");
    _interstitialAd->Show();
}

void AdsManager::DestroyInterstitialAd() {
    if (!_interstitialAd) return;
    LogPrefixed("Destroying interstitial ad.");
    Event("Interstitial_Destroy");
    _interstitialAd->Destroy();
    // Emptying the pointer makes a second call return at once, with no second event.
    _interstitialAd.reset();
}

void AdsManager::LogResponseInfo() {
    if (_interstitialAd) GetLog().Info(_interstitialAd->ResponseInfo());
}

// ---- app-open ----

void AdsManager::LoadAppOpenAd() {
    if (!adsAllowed_) return;
    retries_[kAppOpen].pending = false;
    Event("AppOpen_Requested");
    // Here the held ad goes before the ads-off test, so a load asked for with ads off still
    // releases it; LoadInterstitialAd tests first and keeps its ad.
    if (_appOpenAd) DestroyAppOpenAd();
    if (AdsRemoved()) return;
    sdk::Ads* ads = Sdk();
    if (!ads) return;
    LogPrefixed("Loading app open ad.");
    ads->LoadAppOpen(showTestAds ? testAppOpenAdId : AllIdsData._AppOpenAdId, sdk::AdRequest{},
                     WeakHandler(*this, [](AdsManager& m, auto ad, auto error) {
                         m.AppOpenLoaded(std::move(ad), std::move(error));
                     }));
}

void AdsManager::AppOpenLoaded(std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::Error> error) {
    if (error) {
        Event("AppOpen_FailToLoad");
        GetLog().Error("App open ad failed to load an ad with error : " + error->Text());
        return LoadFailed(kAppOpen);
    }
    if (!ad) {
        Event("AppOpen_NullAd");
        GetLog().Error("Unexpected error: App open ad load event fired with  null ad and null error.");
        return LoadFailed(kAppOpen);
    }
    Loaded(kAppOpen);
    LogPrefixed("App open ad loaded with response : ");
    Event("AppOpen_Loaded");
    if (_appOpenAd && _appOpenAd != ad) _appOpenAd->Destroy();
    _appOpenAd = ad;
    // The lifetime runs from the moment of loading and is measured on the services' clock, not in
    // game time.
    _expireTime = Now() + TIMEOUT;

    sdk::FullScreenCallbacks c;
    c.onPaid = WeakHandler(
        *this, [](AdsManager& m, const sdk::AdValue& v) { m.LogPrefixed(Paid("App open ad", v)); });
    c.onImpressionRecorded = WeakHandler(*this, [](AdsManager& m) {
        m.Event("AppOpen_ImpressionRecoreded");
        m.LogPrefixed("App open ad recorded an impression.");
    });
    c.onClicked = WeakHandler(*this, [](AdsManager& m) { m.LogPrefixed("App open ad was clicked."); });
    c.onOpened = WeakHandler(*this, [](AdsManager& m) {
        m.Event("AppOpen_Opened");
        m.LogPrefixed("App open ad full screen content opened.");
    });
    c.onClosed = WeakHandler(*this, [](AdsManager& m) {
        m.LogPrefixed("App open ad full screen content closed.");
        m.LoadAppOpenAd();
    });
    c.onFailedToOpen = WeakHandler(*this, [](AdsManager& m, const sdk::Error& error) {
        m.Event("AppOpen_ContentFailed");
        m.LogPrefixed("App open ad failed to open full screen content with error : " + error.Text());
    });
    ad->SetCallbacks(std::move(c));

    // Subscribing waits for the first loaded ad, so returning to the foreground before then asks
    // for nothing. Without an app-state source no listener is kept.
    if (isFirstOpen) {
        isFirstOpen = false;
        if (sdk::AppStateSource* appState = AppState())
            appStateListener_ = appState->AddAppStateListener(WeakHandler(
                *this, [](AdsManager& m, engine::AppLifecycle state) { m.OnAppStateChanged(state); }));
    }
}

void AdsManager::ShowAppOpenAd() {
    if (AdsRemoved()) return;
    // The ad must be held, showable and not yet expired; at exactly _expireTime it already counts
    // as expired.
    if (_appOpenAd && _appOpenAd->CanShow() && Now() < _expireTime) {
        LogPrefixed("Showing app open ad.");
        Event("AppOpen_Shown");
        _appOpenAd->Show();
        return;
    }
    // An expired ad stays held; only its closed notification loads the next.
    GetLog().Error("App open ad is not ready yet.");
}

void AdsManager::DestroyAppOpenAd() {
    if (!_appOpenAd) return;
    LogPrefixed("Destroying app open ad.");
    Event("AppOpen_Destroying");
    _appOpenAd->Destroy();
    _appOpenAd.reset();
}

void AdsManager::OnAppStateChanged(engine::AppLifecycle state) {
    LogPrefixed("App State changed to : " + std::string(engine::AppLifecycleName(state)));
    // Going to the background is only logged. The show comes one second after the return, and
    // ShowAppOpenAd makes its checks at that moment, so an ad that expires or is switched off
    // within the second is not shown.
    if (state == engine::AppLifecycle::Foreground) Invoke("ShowAppOpenAd", 1.0f);
}

// ---- rewarded ----

void AdsManager::LoadRewardAd() {
    if (!adsAllowed_) return;
    retries_[kRewarded].pending = false;
    // The old ad is released first, so ShowRewarded reports that none is ready until the new load
    // ends.
    if (_rewardedAd) DestroyRewardAd();
    sdk::Ads* ads = Sdk();
    if (!ads) return;
    GetLog().Info("Loading rewarded ad.");
    ads->LoadRewarded(showTestAds ? testRewardedId : AllIdsData._RewardedAdId, sdk::AdRequest{},
                      WeakHandler(*this, [](AdsManager& m, auto ad, auto error) {
                          m.RewardedLoaded(std::move(ad), std::move(error));
                      }));
}

void AdsManager::RewardedLoaded(std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::Error> error) {
    if (error) {
        GetLog().Error("Rewarded ad failed to load an ad with error : " + error->Text());
        return LoadFailed(kRewarded);
    }
    if (!ad) {
        GetLog().Error("Unexpected error: Rewarded load event fired with null ad and null error.");
        return LoadFailed(kRewarded);
    }
    // Puts the retry wait back to its start, as for the other formats; only then is the new ad
    // stored.
    Loaded(kRewarded);
    GetLog().Info("Rewarded ad loaded with response : " + ad->ResponseInfo());
    if (_rewardedAd && _rewardedAd != ad) _rewardedAd->Destroy();
    _rewardedAd = ad;

    sdk::FullScreenCallbacks c;
    c.onPaid = WeakHandler(*this, [](AdsManager& m, const sdk::AdValue& v) {
        m.GetLog().Info(Paid("Rewarded ad", v));
        m.LoadRewardAd();
    });
    c.onImpressionRecorded =
        WeakHandler(*this, [](AdsManager& m) { m.GetLog().Info("Rewarded ad recorded an impression."); });
    c.onClicked = WeakHandler(*this, [](AdsManager& m) { m.GetLog().Info("Rewarded ad was clicked."); });
    c.onOpened =
        WeakHandler(*this, [](AdsManager& m) { m.GetLog().Info("Rewarded ad full screen content opened."); });
    c.onClosed = WeakHandler(*this, [](AdsManager& m) {
        m.rewardedOnScreen_ = false;
        m.GetLog().Info("Rewarded ad full screen content closed.");
        m.LoadRewardAd();
    });
    c.onFailedToOpen = WeakHandler(*this, [](AdsManager& m, const sdk::Error& error) {
        m.rewardedOnScreen_ = false;
        m.LoadRewardAd();
        m.GetLog().Error("Rewarded ad failed to open full screen content with error : " + error.Text());
    });
    ad->SetCallbacks(std::move(c));
}

void AdsManager::ShowRewardAdWithDelegate(RewardUserDelegate NotifyRV, std::string_view RewardName) {
    ShowRewarded(RewardName, std::move(NotifyRV));
}

void AdsManager::ShowRewardAd(std::string_view RewardName) {
    ShowRewarded(RewardName, {});
}

void AdsManager::ShowRewarded(std::string_view rewardName, RewardUserDelegate notify) {
    // When no ad is ready, notify is dropped without being called. UpgradeForFreeButton then stays
    // visible, and the player can press it again.
    if (!_rewardedAd || !_rewardedAd->CanShow()) {
        GetLog().Error("Rewarded ad is not ready yet.");
        return;
    }
    GetLog().Info("Showing rewarded ad.");
    rewardedOnScreen_ = true;
    // The name is copied into a string because the handler runs after this call has returned, when
    // the text behind the view may be gone.
    _rewardedAd->Show(WeakHandler(*this, [name = std::string(rewardName), notify = std::move(notify)](
                                             AdsManager& m, const sdk::Reward& reward) {
        notify(); // held with this ad: a press meanwhile cannot take its reward
        // One event counts all rewards and the next counts them by name. UpgradeForFreeButton
        // passes "Length" for both upgrades, so an income reward is also reported as RV_Length.
        m.Event("RV_Watched");
        m.Event("RV_" + name);
        m.GetLog().Info("Rewarded ad granted a reward: " + Number(reward.amount) + " " + reward.type);
    }));
}

void AdsManager::DestroyRewardAd() {
    // Unlike the interstitial and app-open versions, this one logs without sending an analytics
    // event.
    if (!_rewardedAd) return;
    GetLog().Info("Destroying rewarded ad.");
    _rewardedAd->Destroy();
    _rewardedAd.reset();
}

void AdsManager::LogRewardResponseInfo() {
    // Nothing is logged while no ad is held.
    if (_rewardedAd) GetLog().Info(_rewardedAd->ResponseInfo());
}

} // namespace game
