#pragma once
// The desktop platform's services: one stand-in of each SDK, the frame-driven clock
// and the window's foreground/background notifier, built from a behaviour and ticked
// once per frame. The game sees them only through sdk::Services; the host, the
// autopilot and the tests reach the stand-ins themselves here. Tests may put their
// own doubles behind any contract.
#include "engine/core/Log.hpp"
#include "engine/core/MainThreadQueue.hpp"
#include "sdk/ServiceHost.hpp"
#include "sdk/desktop/DesktopAds.hpp"
#include "sdk/desktop/DesktopAnalytics.hpp"
#include "sdk/desktop/DesktopAppState.hpp"
#include "sdk/desktop/DesktopClock.hpp"
#include "sdk/desktop/DesktopConsent.hpp"
#include "sdk/desktop/DesktopHaptics.hpp"
#include "sdk/desktop/DesktopNetwork.hpp"
#include "sdk/desktop/DesktopRemoteConfig.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"

#include <filesystem>

namespace sdk {

// What replaces a stand-in behind its contract: a platform's own service (the
// browser's vibration, network and clock) or a test's double; not owned, and they must
// outlive the bundle. Null keeps the stand-in. The bundle does not tick them, and
// the stand-ins keep their own clock whatever the game's is. A network given here is
// also what the stand-ins' requests consult, so their offline paths follow it.
struct ServiceOverrides {
    Ads* ads = nullptr;
    Analytics* analytics = nullptr;
    RemoteConfig* remoteConfig = nullptr;
    Consent* consent = nullptr;
    Haptics* haptics = nullptr;
    Clock* clock = nullptr;
    const NetworkStatus* network = nullptr;
};

class DesktopServices final : public ServiceHost {
public:
    // log and queue must outlive the bundle; dataDir receives analytics.jsonl.
    DesktopServices(const SdkBehaviour& behaviour, const std::filesystem::path& dataDir, engine::Log& log,
                    engine::MainThreadQueue& queue, ServiceOverrides overrides = {});

    Services& GetServices() override { return services_; }
    const NetworkStatus& GetNetworkStatus() const override { return networkInUse_; }
    // Advances the clock and every stand-in one frame of dt seconds.
    void Tick(float dt) override;

    // The stand-ins themselves, kept even when a double replaces them.
    DesktopAds& GetDesktopAds() { return ads_; }
    DesktopAnalytics& GetDesktopAnalytics() { return analytics_; }
    DesktopRemoteConfig& GetDesktopRemoteConfig() { return remoteConfig_; }
    DesktopConsent& GetDesktopConsent() { return consent_; }
    DesktopHaptics& GetDesktopHaptics() { return haptics_; }
    // The stand-in network; with a platform's network given, nothing consults it.
    DesktopNetwork& GetNetwork() { return network_; }
    DesktopClock& GetDesktopClock() { return clock_; }
    // The host raises the window's trips to the background here.
    DesktopAppState& GetAppState() { return appState_; }

private:
    DesktopClock clock_;
    DesktopNetwork network_;
    const NetworkStatus& networkInUse_;
    DesktopAppState appState_;
    DesktopAds ads_;
    DesktopAnalytics analytics_;
    DesktopRemoteConfig remoteConfig_;
    DesktopConsent consent_;
    DesktopHaptics haptics_;
    Services services_;
};

} // namespace sdk
