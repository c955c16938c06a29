#pragma once
// Advertising SDK contract: what an ad service must do for the game. Every call is
// made on the main thread and returns at once; every notification reaches the game
// later, on the main thread (through engine::MainThreadQueue), never inside the call
// that caused it.
#include "sdk/Error.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

enum class AdFormat { Banner, BigBanner, Interstitial, AppOpen, Rewarded };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

std::string_view AdFormatName(AdFormat format);

// A banner's size. The anchored adaptive size spans the screen's width and the SDK
// chooses its height; fixed sizes are in density-independent pixels.
struct AdSize {
    enum class Kind { AnchoredAdaptiveFullWidth, Fixed };
    Kind kind = Kind::Fixed;
    int width = 0;
    int height = 0;

    static AdSize AnchoredAdaptiveFullWidth() { return {Kind::AnchoredAdaptiveFullWidth, 0, 0}; }
    static AdSize MediumRectangle() { return {Kind::Fixed, 300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// Targeting for one request; the game sends none, the type keeps the call's shape.
struct AdRequest {};

// Revenue of one impression: value in millionths of the currency unit.
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

struct Reward {
    double amount = 0;
    std::string type;
};

struct InitializationStatus {
    bool ready = true;
};

struct BannerCallbacks {
    std::function<void()> onLoaded;
    std::function<void(const Error&)> onFailedToLoad;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Replaces this view's handlers; notifications already queued use the new ones.
    virtual void SetCallbacks(BannerCallbacks callbacks) = 0;
    // Requests an ad: onLoaded, and the view shows itself unless hidden; or onFailedToLoad.
    virtual void Load(const AdRequest& request) = 0;
    // Makes a hidden view visible again; it draws once an ad has loaded.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the view off the screen for good; its queued notifications are dropped.
    virtual void Destroy() = 0;
};

// The six notifications of a full-screen ad. Any may be left empty.
struct FullScreenCallbacks {
    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onImpressionRecorded;
    std::function<void()> onClicked;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const Error&)> onFailedToOpen;
};

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual void SetCallbacks(FullScreenCallbacks callbacks) = 0;
    // True while the ad is loaded, not destroyed and not yet shown: each ad shows once.
    virtual bool CanShow() const = 0;
    // The ad network's description of the load, for the log.
    virtual std::string ResponseInfo() const = 0;
    // Releases the ad so it can no longer be shown. One already on screen stays until
    // the user closes it and still reports its reward and its close.
    virtual void Destroy() = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    // Opens the ad full screen (onOpened), or reports onFailedToOpen.
    virtual void Show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // As InterstitialAd::Show; onEarned runs once the user has earned the reward,
    // which may be before the ad closes.
    virtual void Show(std::function<void(const Reward&)> onEarned) = 0;
};

// A load's result: the ad, or the error; a faulty network may give neither.
template <class AdType>
using LoadCompletion = std::function<void(std::shared_ptr<AdType> ad, std::optional<Error> error)>;

// One ad unit identifier per format.
struct AdUnits {
    std::string_view banner;
    std::string_view bigBanner;
    std::string_view interstitial;
    std::string_view appOpen;
    std::string_view rewarded;
    // A format the game's unit record carries but never asks for.
    std::string_view rewardedInterstitial;
};

// The units on which this platform's ad service serves test ads: what the game asks
// for when told to show test ads, and what a unit record nobody authored holds. The
// platform's service library defines it, as it defines the implementations.
const AdUnits& TestAdUnits();

class Ads {
public:
    virtual ~Ads() = default;
    // Starts the SDK; onDone once it is ready. Loads may be asked before that.
    virtual void Initialize(std::function<void(const InitializationStatus&)> onDone) = 0;
    // A new banner view for unitId at position; nothing loads until its Load.
    virtual std::shared_ptr<BannerView> CreateBanner(std::string_view unitId, AdSize size,
                                                     AdPosition position) = 0;
    // Each load gives one result to onDone.
    virtual void LoadInterstitial(std::string_view unitId, const AdRequest& request,
                                  LoadCompletion<InterstitialAd> onDone) = 0;
    virtual void LoadAppOpen(std::string_view unitId, const AdRequest& request,
                             LoadCompletion<AppOpenAd> onDone) = 0;
    virtual void LoadRewarded(std::string_view unitId, const AdRequest& request,
                              LoadCompletion<RewardedAd> onDone) = 0;
};

inline std::string_view AdFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "Banner";
    case AdFormat::BigBanner:
        return "BigBanner";
    case AdFormat::Interstitial:
        return "Interstitial";
    case AdFormat::AppOpen:
        return "AppOpen";
    case AdFormat::Rewarded:
        return "Rewarded";
    }
    return "Unknown";
}

} // namespace sdk
