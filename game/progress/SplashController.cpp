#include "game/progress/SplashController.hpp"

#include "engine/core/Engine.hpp"
#include "sdk/Services.hpp"

namespace game {

const engine::AutoRegistration SplashController::registration{
    [](engine::ComponentRegistry& r) { r.Register<SplashController>("SplashController"); }};

void SplashController::BeforeLoading() {
    // Straight to the analytics SDK: the logger's readiness check does not apply to this event.
    if (auto* services = GetEngine().Service<sdk::Services>()) services->GetAnalytics().LogEvent("Splash");
    GetLog().Info("Banner");
}

} // namespace game
