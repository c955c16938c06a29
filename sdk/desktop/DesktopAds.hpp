#pragma once
// Desktop stand-in for the advertising SDK. Loads end after the behaviour's frames;
// ads are state that the renderer draws and the autopilot reads; a full-screen ad
// stays up until the host's close control (Close) ends it. A rewarded ad grants its
// reward when its countdown runs out before the close, unless the behaviour skips it.
#include "engine/core/MainThreadQueue.hpp"
#include "sdk/Ads.hpp"
#include "sdk/desktop/DesktopNetwork.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class DesktopAds final : public Ads {
public:
    // The stand-in's own units, clearly test values (sdk::TestAdUnits() on the
    // desktop); every unit fills the same way.
    static constexpr std::string_view kTestBannerUnit = "desktop-test/banner";
    static constexpr std::string_view kTestInterstitialUnit = "desktop-test/interstitial";
    static constexpr std::string_view kTestAppOpenUnit = "desktop-test/app-open";
    static constexpr std::string_view kTestRewardedUnit = "desktop-test/rewarded";

    // What each shown full-screen ad reports as paid, and each earned reward.
    static constexpr std::int64_t kPaidValueMicros = 12000;
    static constexpr std::string_view kPaidCurrency = "USD";
    // The anchored adaptive banner's height range, density-independent pixels; it is never taller
    // than 15% of the screen's height either (but not below the smallest), so on a turned phone it
    // stays thin. The screen's layout must leave the largest free where a banner is anchored.
    static constexpr int kSmallestAdaptiveHeight = 50;
    static constexpr int kLargestAdaptiveHeight = 90;
    // The adaptive banner's height on a screen of that many density-independent pixels.
    static int AdaptiveHeight(int screenWidth, int screenHeight);
    // The tallest an adaptive banner can be on a screen that high, whatever its width.
    static int LargestAdaptiveHeight(int screenHeight);
    static constexpr double kRewardAmount = 1;
    static constexpr std::string_view kRewardType = "Reward";

    // network and queue must outlive this object; ad handles may outlive it and
    // then do nothing.
    DesktopAds(const AdsBehaviour& behaviour, const NetworkStatus& network, engine::MainThreadQueue& queue);
    ~DesktopAds() override;

    void Initialize(std::function<void(const InitializationStatus&)> onDone) override;
    std::shared_ptr<BannerView> CreateBanner(std::string_view unitId, AdSize size,
                                             AdPosition position) override;
    void LoadInterstitial(std::string_view unitId, const AdRequest& request,
                          LoadCompletion<InterstitialAd> onDone) override;
    void LoadAppOpen(std::string_view unitId, const AdRequest& request,
                     LoadCompletion<AppOpenAd> onDone) override;
    void LoadRewarded(std::string_view unitId, const AdRequest& request,
                      LoadCompletion<RewardedAd> onDone) override;

    // One frame: ends due loads, counts down the full-screen ad. frameTime (seconds)
    // only converts frames left to seconds for display.
    void Tick(float frameTime);

    // --- Host and autopilot side.

    struct BannerOnScreen {
        AdFormat format; // Banner for the anchored adaptive size, BigBanner for fixed sizes
        std::string unitId;
        AdPosition position;
        int width; // density-independent pixels
        int height;
    };
    // Loaded, shown banners in creation order.
    std::vector<BannerOnScreen> VisibleBanners() const;

    struct FullScreenOnScreen {
        AdFormat format;
        std::string unitId;
        int framesLeft; // of the countdown; 0 once watched to the end
        float secondsLeft;
        bool rewardGranted;
    };
    std::optional<FullScreenOnScreen> FullScreen() const;

    // The close control: ends the full-screen ad; false when none is up.
    bool Close();
    // A tap on the full-screen ad; false when none is up.
    bool Click();
    // The screen the host draws the ads on, density-independent pixels: the adaptive banner spans
    // its width and its height caps the banner's. A phone held upright (360 x 640) until told.
    void SetScreen(int width, int height);

    struct LoadRecord {
        AdFormat format;
        std::string unitId;
    };
    // Every banner and full-screen load asked for, in order.
    const std::vector<LoadRecord>& Loads() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace sdk
