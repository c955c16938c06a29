#pragma once
// The game's services in one bundle: one desktop stand-in of each SDK, built from a
// behaviour, ticked once per frame by the engine's frame loop, and reached by the
// game through the interfaces. Tests may put their own doubles behind any interface.
#include "engine/core/Log.hpp"
#include "engine/core/MainThreadQueue.hpp"
#include "sdk/Ads.hpp"
#include "sdk/Analytics.hpp"
#include "sdk/Consent.hpp"
#include "sdk/DesktopAds.hpp"
#include "sdk/DesktopAnalytics.hpp"
#include "sdk/DesktopConsent.hpp"
#include "sdk/DesktopHaptics.hpp"
#include "sdk/DesktopNetwork.hpp"
#include "sdk/DesktopRemoteConfig.hpp"
#include "sdk/Haptics.hpp"
#include "sdk/RemoteConfig.hpp"
#include "sdk/SdkBehaviour.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>

namespace sdk {

// Doubles that replace a stand-in behind its interface; not owned, and they must
// outlive the bundle. Null keeps the stand-in. The bundle does not tick doubles.
struct ServiceOverrides {
    Ads* ads = nullptr;
    Analytics* analytics = nullptr;
    RemoteConfig* remoteConfig = nullptr;
    Consent* consent = nullptr;
    Haptics* haptics = nullptr;
};

class Services {
public:
    // The stand-ins' clock starts here, so fetch times do not depend on the date.
    static constexpr std::chrono::sys_seconds kClockStart{std::chrono::seconds(1735689600)}; // 2025-01-01 UTC

    // log and queue must outlive the bundle; dataDir receives analytics.jsonl.
    Services(const SdkBehaviour& behaviour, const std::filesystem::path& dataDir, engine::Log& log,
             engine::MainThreadQueue& queue, ServiceOverrides overrides = {});

    // Frame step 2, before the queue is drained: advances every stand-in one frame
    // of dt seconds. Notifications it produces are in the queue when it returns.
    void Tick(float dt);

    Ads& GetAds() { return *ads_; }
    Analytics& GetAnalytics() { return *analytics_; }
    RemoteConfig& GetRemoteConfig() { return *remoteConfig_; }
    Consent& GetConsent() { return *consent_; }
    Haptics& GetHaptics() { return *haptics_; }

    // The stand-ins themselves, for the host and the autopilot (kept even when a
    // double replaces them).
    DesktopAds& GetDesktopAds() { return desktopAds_; }
    DesktopAnalytics& GetDesktopAnalytics() { return desktopAnalytics_; }
    DesktopRemoteConfig& GetDesktopRemoteConfig() { return desktopRemoteConfig_; }
    DesktopConsent& GetDesktopConsent() { return desktopConsent_; }
    DesktopHaptics& GetDesktopHaptics() { return desktopHaptics_; }
    DesktopNetwork& GetNetwork() { return network_; }

    // For engine::Platform::reachability.
    std::function<engine::NetworkReachability()> Reachability() const { return network_.Reachability(); }

    // kClockStart plus the frame time ticked so far; any thread.
    std::chrono::system_clock::time_point Now() const;

private:
    std::atomic<double> elapsedSeconds_{0};
    DesktopNetwork network_;
    DesktopAds desktopAds_;
    DesktopAnalytics desktopAnalytics_;
    DesktopRemoteConfig desktopRemoteConfig_;
    DesktopConsent desktopConsent_;
    DesktopHaptics desktopHaptics_;
    Ads* ads_;
    Analytics* analytics_;
    RemoteConfig* remoteConfig_;
    Consent* consent_;
    Haptics* haptics_;
};

} // namespace sdk
