#pragma once
// A shipped level played by the autopilot from the splash, headless, with the progress a long game
// would have stored: the level to come and, above 0, the snake's length.
#include "app/Autopilot.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Keys.hpp"

namespace bench {

struct LevelPlay {
    app::Session session;
    app::Autopilot pilot;
    app::RunLoop loop;

    // Level n from the splash (started here), seed 7; length 0 keeps the game's starting length.
    LevelPlay(int n, int length)
        : session(Options()), pilot(Prepared(session, n, length), Options().dt), loop(session, pilot) {
        session.Start();
    }
    ~LevelPlay() { game::ServiceStartup::isInitialized = false; }

private:
    static app::RunOptions Options() {
        app::RunOptions options;
        options.engine.seed = 7;
        return options;
    }
    static app::Session& Prepared(app::Session& session, int n, int length) {
        engine::SettingsStore& store = engine::Settings(session.GetEngine());
        store.SetInt(game::keys::kCurrentLevel, n - 1);
        store.SetInt(game::keys::kLevel, n);
        if (length > 0) store.SetInt(game::keys::kLength, length);
        game::ServiceStartup::isInitialized = false; // process-wide, set by the previous play
        return session;
    }
};

} // namespace bench
