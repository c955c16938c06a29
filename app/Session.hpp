#pragma once
// One running game: the engine stepped by the headless runner, the desktop
// platform's services (the stand-ins) behind the game's contracts, and the game's
// component types. The executable and the end-to-end tests both build one.
#include <memory>
#include <string>

#include "app/HeadlessRunner.hpp"
#include "sdk/desktop/DesktopServices.hpp"

namespace engine {
class Audio;
}

namespace app {

struct SessionOptions {
    std::string contentDir;     // default: the source tree's content/
    std::string contentOverlay; // searched before contentDir (tests' own scenes over the game's templates)
    std::string dataDir;        // empty: settings in memory, analytics not written
    std::string sdkFile;        // empty: every service online and filling
    uint64_t seed = 0;
    float dt = 1.0f / 60.0f;
    bool echoLog = false;
    // The game's effects rendered already (by game::sounds::Define), shared instead of rendered again;
    // it must outlive the session. Null: the session renders its own.
    const engine::Audio* sounds = nullptr;
};

class Session {
public:
    // Throws engine::ContentError for bad content and sdk::BehaviourError for a bad --sdk file.
    explicit Session(SessionOptions options);
    ~Session();

    engine::HeadlessRunner& Runner() { return *runner_; }
    engine::Engine& GetEngine() { return runner_->GetEngine(); }
    // The services as the game sees them.
    sdk::Services& Services() { return services_->GetServices(); }
    // The stand-ins behind them, for the host, the overlay and the autopilot.
    sdk::DesktopServices& StandIns() { return *services_; }

    // Loads the first scene: the named one, or build index 0.
    void Start(const std::string& scene = {});

private:
    SessionOptions options_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    std::unique_ptr<sdk::DesktopServices> services_;
};

} // namespace app
