#include "sdk/Services.hpp"

namespace sdk {

Services::Services(const SdkBehaviour& behaviour, const std::filesystem::path& dataDir, engine::Log& log,
                   engine::MainThreadQueue& queue, ServiceOverrides overrides)
    : network_(behaviour.network), desktopAds_(behaviour.ads, network_, queue),
      desktopAnalytics_(behaviour.analytics, dataDir, log),
      desktopRemoteConfig_(behaviour.remoteConfig, network_, queue, [this] { return Now(); }),
      desktopConsent_(behaviour.consent, network_, queue), desktopHaptics_(log),
      ads_(overrides.ads ? overrides.ads : &desktopAds_),
      analytics_(overrides.analytics ? overrides.analytics : &desktopAnalytics_),
      remoteConfig_(overrides.remoteConfig ? overrides.remoteConfig : &desktopRemoteConfig_),
      consent_(overrides.consent ? overrides.consent : &desktopConsent_),
      haptics_(overrides.haptics ? overrides.haptics : &desktopHaptics_) {}

void Services::Tick(float dt) {
    elapsedSeconds_.store(elapsedSeconds_.load() + dt);
    desktopAds_.Tick(dt);
    desktopRemoteConfig_.Tick();
    desktopConsent_.Tick();
    desktopHaptics_.Tick(dt);
    // Last: a dependency check that ends now may start a fetch from its worker,
    // which then counts its frames from the next Tick like one asked for in Update.
    desktopAnalytics_.Tick();
}

std::chrono::system_clock::time_point Services::Now() const {
    return std::chrono::system_clock::time_point(kClockStart) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(
               std::chrono::duration<double>(elapsedSeconds_.load()));
}

} // namespace sdk
