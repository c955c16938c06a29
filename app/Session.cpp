#include "app/Session.hpp"

#include "engine/audio/Audio.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/GameSounds.hpp"
#include "game/services/PlayerSettings.hpp"

namespace app {

namespace {

engine::RunnerOptions RunnerOptionsOf(const SessionOptions& s) {
    engine::RunnerOptions r;
    r.contentDir = s.contentDir;
    r.contentOverlay = s.contentOverlay;
    r.dataDir = s.dataDir;
    r.seed = s.seed;
    r.dt = s.dt;
    r.echoLog = s.echoLog;
    return r;
}

} // namespace

Session::Session(SessionOptions options) : options_(std::move(options)) {
    sdk::SdkBehaviour behaviour =
        options_.sdkFile.empty() ? sdk::SdkBehaviour{} : sdk::LoadBehaviour(options_.sdkFile);
    runner_ = std::make_unique<engine::HeadlessRunner>(RunnerOptionsOf(options_));
    engine::Engine& e = runner_->GetEngine();
    services_ = std::make_unique<sdk::DesktopServices>(behaviour, options_.dataDir, e.GetLog(),
                                                       e.GetMainThreadQueue());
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

Session::~Session() {
    // The scenes go before the services their components may still hold.
    runner_.reset();
}

void Session::Start(const std::string& scene) {
    engine::SceneManager& scenes = GetEngine().GetScenes();
    scenes.LoadSceneNow(scene.empty() ? scenes.BuildList().at(0) : scene);
}

} // namespace app
