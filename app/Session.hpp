#pragma once
// One running game: the engine and its stepper, the desktop
// platform's services (the stand-ins) behind the game's contracts, and the game's
// component types. The executable and the end-to-end tests both build one.
#include <functional>
#include <memory>
#include <string>

#include "app/EngineStepper.hpp"
#include "app/RunOptions.hpp"
#include "sdk/desktop/DesktopServices.hpp"

namespace engine {
class Audio;
}

namespace app {

class Session {
public:
    // Throws engine::ContentError for bad content and sdk::BehaviourError for a bad --sdk file.
    // platform, when given, makes the services the platform has of its own (the browser's vibration,
    // network and clock) for the engine's log: they serve in place of the stand-ins', the rest stay
    // stand-ins. What it makes must outlive the session.
    using PlatformServices = std::function<sdk::ServiceOverrides(engine::Engine&)>;
    explicit Session(RunOptions options, const PlatformServices& platform = {});
    ~Session();

    EngineStepper& Stepper() { return *stepper_; }
    engine::Engine& GetEngine() { return stepper_->GetEngine(); }
    // The services as the game sees them.
    sdk::Services& Services() { return services_->GetServices(); }
    // The stand-ins behind them, for the host, the overlay and the autopilot.
    sdk::DesktopServices& StandIns() { return *services_; }

    // Loads the first scene: the named one, or build index 0.
    void Start(const std::string& scene = {});

private:
    RunOptions options_;
    std::unique_ptr<EngineStepper> stepper_;
    std::unique_ptr<sdk::DesktopServices> services_;
};

} // namespace app
