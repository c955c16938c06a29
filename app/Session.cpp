/*
 * Assembles one running game in dependency order: the behaviour file is read first, so a bad one
 * throws before an engine exists, then comes the engine, then the services built on its log and
 * main-thread queue, then the sounds and the build list. No scene is loaded until Start is called.
 */
#include "app/Session.hpp"

#include "engine/audio/Audio.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/services/PlayerSettings.hpp"
#include "game/shared/GameSounds.hpp"

namespace app {

Session::Session(RunOptions options, const PlatformServices& platform) : options_(std::move(options)) {
    sdk::SdkBehaviour behaviour =
        options_.sdkFile.empty() ? sdk::SdkBehaviour{} : sdk::LoadBehaviour(options_.sdkFile);
    stepper_ = std::make_unique<EngineStepper>(options_);
    engine::Engine& e = stepper_->GetEngine();
    services_ = std::make_unique<sdk::DesktopServices>(behaviour, options_.dataDir, e.GetLog(),
                                                       e.GetMainThreadQueue(),
                                                       platform ? platform(e) : sdk::ServiceOverrides{});
    sdk::AttachServices(e, *services_);
    // The desktop-only components (the ads showcase) play the stand-ins' controls.
    e.Provide<sdk::DesktopServices>(services_.get());
    if (options_.sounds)
        e.Get<engine::Audio>().DefineAll(*options_.sounds);
    else
        game::sounds::Define(e.Get<engine::Audio>());
    game::PlayerSettings::ApplySound(e);
    e.GetScenes().LoadBuildList();
}

// Members are destroyed in reverse order of declaration, which would end services_ first, so the
// stepper is reset by hand.
Session::~Session() {
    // The scenes go before the services their components may still hold.
    stepper_.reset();
}

void Session::Start(const std::string& scene) {
    engine::SceneManager& scenes = GetEngine().GetScenes();
    scenes.LoadSceneNow(scene.empty() ? scenes.BuildList().at(0) : scene);
}

} // namespace app
