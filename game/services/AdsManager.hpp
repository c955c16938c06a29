#pragma once
// The one way the game uses the advertising SDK: banner, big banner, interstitial,
// app-open and rewarded ads. The first manager created serves every scene (its
// object survives scene loads); a later one removes its own component. Callers
// never check readiness: each request and show checks for itself and logs.
// Nothing is asked of the SDK before the consent SDK says ads may be requested: the
// set-up waits for it (and for a network), and so does every banner asked for
// meanwhile. A full-screen format whose load failed loads again after a backoff.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/AppLifecycle.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "game/services/IdInfo.hpp"
#include "sdk/Ads.hpp"
#include "sdk/AppStateSource.hpp"
#include "sdk/Clock.hpp"

namespace game {

class AdsManager : public engine::Component {
public:
    using TimePoint = sdk::Clock::TimePoint;

    // What a screen hands over to be called once the player has earned a rewarded
    // ad's reward: an operation of its own. Once the screen's scene is unloaded,
    // calling it does nothing.
    class RewardUserDelegate {
    public:
        RewardUserDelegate() = default;
        RewardUserDelegate(const engine::Component& owner, std::function<void()> call)
            : owner_(&owner, owner.Life()), call_(std::move(call)) {}
        template <class T>
        RewardUserDelegate(T& owner, void (T::*operation)())
            : RewardUserDelegate(owner, [&owner, operation] { (owner.*operation)(); }) {}

        void operator()() const {
            if (call_ && owner_.Get()) call_();
        }
        explicit operator bool() const { return call_ && owner_.Get(); }

    private:
        engine::Weak<const engine::Component> owner_;
        std::function<void()> call_;
    };

    // Production units, authored in the scene; replaced whole by remote values.
    IdInfo AllIdsData;
    sdk::AdPosition BannerAdPosition = sdk::AdPosition::Top;
    sdk::AdPosition BannerBigAdPosition = sdk::AdPosition::Top;
    bool bShowBannerAtStart = false;
    // Every format uses the SDK's test unit instead of AllIdsData.
    bool showTestAds = false;

    // Cleared by the first app-open load, which subscribes to foreground returns.
    static bool isFirstOpen;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The wait before a failed full-screen load runs again: the first, and its cap
    // as it doubles after each failure in a row.
    static constexpr double kFirstRetrySeconds = 5;
    static constexpr double kRetryCapSeconds = 300;

    // Ads off for good: stored "rrr" = 1, and the banner goes.
    void RemoveAds();        // known to scenes as "REDDOG"
    bool AdsRemoved() const; // known as GetRedDog

    void RequestBanner();
    void CloseBannerAd();
    void RequestBigBanner();
    void CloseBigBannerAd();

    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd(); // known to scenes as "DestroyInterAd"
    void LogResponseInfo();

    void LoadAppOpenAd(); // known to scenes as "LoadAppOnenAd"
    void ShowAppOpenAd();
    void DestroyAppOpenAd();
    void OnAppStateChanged(engine::AppLifecycle state);

    void LoadRewardAd();
    // NotifyRV goes with the ad this call shows: it is called when the player earns that ad's reward, whoever
    // asks for another meanwhile; with no ad ready it is dropped.
    void ShowRewardAdWithDelegate(RewardUserDelegate NotifyRV, std::string_view RewardName);
    void ShowRewardAd(std::string_view RewardName);
    void DestroyRewardAd();
    void LogRewardResponseInfo();
    // From a rewarded ad's show until it has closed or failed to open: the player is not looking at the
    // game, which may be given the reward before then.
    bool RewardedAdOnScreen() const { return rewardedOnScreen_; }

    // "$$ " and the text, as a plain line.
    void LogPrefixed(std::string_view log); // known as ELogs

private:
    enum Retried { kInterstitial, kAppOpen, kRewarded, kRetried };
    struct Retry {
        bool pending = false;
        double due = 0;
        double wait = kFirstRetrySeconds;
    };

    sdk::Ads* Sdk() const;
    bool ConsentAllows() const;
    void ConsentStepEnded();
    // The set-up, once ads may be requested and the device has a network.
    void SetUp();
    void LoadFailed(Retried format);
    bool SwitchedOff(Retried format) const;
    void Loaded(Retried format);
    sdk::AppStateSource* AppState() const;
    // The platform's wall clock: the app-open expiry runs on while the game is away.
    TimePoint Now() const;
    void Event(std::string_view name);
    sdk::BannerCallbacks BannerHandlers();
    std::shared_ptr<sdk::BannerView> NewBanner(std::shared_ptr<sdk::BannerView>& slot, std::string_view unit,
                                               sdk::AdSize size, sdk::AdPosition position);
    void InterstitialLoaded(std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::Error> error);
    void InterstitialFailedToShow(const sdk::Error& error);
    void AppOpenLoaded(std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::Error> error);
    void RewardedLoaded(std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::Error> error);
    void ShowRewarded(std::string_view rewardName, RewardUserDelegate notify);

    std::shared_ptr<sdk::BannerView> _bannerView;
    std::shared_ptr<sdk::BannerView> _bigBannerView;
    std::shared_ptr<sdk::InterstitialAd> _interstitialAd;
    std::shared_ptr<sdk::RewardedAd> _rewardedAd;
    bool rewardedOnScreen_ = false;
    const std::string testBannerAdId{sdk::TestAdUnits().banner};
    const std::string testBigBannerAdId{sdk::TestAdUnits().bigBanner};
    const std::string testInterstitialAdId{sdk::TestAdUnits().interstitial};
    const std::string testAppOpenAdId{sdk::TestAdUnits().appOpen};
    const std::string testRewardedId{sdk::TestAdUnits().rewarded};
    float lastCalledTime = 0;
    float delayInSeconds = 3.0f;
    const std::chrono::hours TIMEOUT{4};
    TimePoint _expireTime{};
    std::shared_ptr<sdk::AppOpenAd> _appOpenAd;
    std::optional<sdk::ListenerId> appStateListener_;
    std::optional<int> consentListener_;
    bool adsAllowed_ = false;
    bool setUp_ = false;
    // Asked for before ads were allowed; requested once they are.
    bool bannerWaiting_ = false;
    bool bigBannerWaiting_ = false;
    std::array<Retry, kRetried> retries_{};
};

} // namespace game
