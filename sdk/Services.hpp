#pragma once
// What the game reaches the platform through: the five SDKs, the wall clock and the
// foreground/background notifier, each a contract of its own in sdk/. The platform
// owns them (ServiceHost.hpp); the game finds the bundle with
// Engine::Service<sdk::Services>() and never learns which implementation serves.
#include "sdk/Ads.hpp"
#include "sdk/Analytics.hpp"
#include "sdk/AppStateSource.hpp"
#include "sdk/Clock.hpp"
#include "sdk/Consent.hpp"
#include "sdk/Haptics.hpp"
#include "sdk/RemoteConfig.hpp"

namespace sdk {

class Services {
public:
    // Not owned: each must outlive the bundle.
    struct Parts {
        Ads& ads;
        Analytics& analytics;
        RemoteConfig& remoteConfig;
        Consent& consent;
        Haptics& haptics;
        Clock& clock;
        AppStateSource& appState;
    };

    explicit Services(const Parts& parts) : parts_(parts) {}

    Ads& GetAds() const { return parts_.ads; }
    Analytics& GetAnalytics() const { return parts_.analytics; }
    RemoteConfig& GetRemoteConfig() const { return parts_.remoteConfig; }
    Consent& GetConsent() const { return parts_.consent; }
    Haptics& GetHaptics() const { return parts_.haptics; }
    Clock& GetClock() const { return parts_.clock; }
    AppStateSource& GetAppState() const { return parts_.appState; }

private:
    Parts parts_;
};

} // namespace sdk
