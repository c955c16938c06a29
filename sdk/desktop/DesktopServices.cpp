#include "sdk/desktop/DesktopServices.hpp"

namespace sdk {

namespace {

template <class T> T& Either(T* double_, T& standIn) {
    return double_ ? *double_ : standIn;
}

} // namespace

DesktopServices::DesktopServices(const SdkBehaviour& behaviour, const std::filesystem::path& dataDir,
                                 engine::Log& log, engine::MainThreadQueue& queue, ServiceOverrides overrides)
    : network_(behaviour.network), networkInUse_(overrides.network ? *overrides.network : network_),
      appState_(queue), ads_(behaviour.ads, networkInUse_, queue),
      analytics_(behaviour.analytics, dataDir, log),
      remoteConfig_(behaviour.remoteConfig, networkInUse_, queue, [this] { return clock_.Now(); }),
      consent_(behaviour.consent, networkInUse_, queue, dataDir, &log), haptics_(log),
      services_({.ads = Either<Ads>(overrides.ads, ads_),
                 .analytics = Either<Analytics>(overrides.analytics, analytics_),
                 .remoteConfig = Either<RemoteConfig>(overrides.remoteConfig, remoteConfig_),
                 .consent = Either<Consent>(overrides.consent, consent_),
                 .haptics = Either<Haptics>(overrides.haptics, haptics_),
                 .clock = Either<Clock>(overrides.clock, clock_),
                 .appState = appState_}) {}

void DesktopServices::Tick(float dt) {
    clock_.Tick(dt);
    ads_.Tick(dt);
    remoteConfig_.Tick();
    consent_.Tick();
    haptics_.Tick(dt);
    // Last: a dependency check that ends now may start a fetch from its worker,
    // which then counts its frames from the next Tick like one asked for in Update.
    analytics_.Tick();
}

} // namespace sdk
