// snakedash in a browser: the executable's session, display and run loop, turned
// once an animation frame by the browser instead of by a loop of its own. The page
// (web/index.html) passes the URL's parameters as the executable's options; the
// data folder is kept in IndexedDB (BrowserStorage). The game's log lines go to the
// console, and so do the analytics events, as "analytics: " and their stored line, and
// the scene each time another one becomes active, as "scene: " and its name. The page
// holds the game's store for this tab alone; asked to let go for another tab, the game
// saves, stores its folder a last time and stops for good. The browser's own vibration,
// network status and clock serve the game in place of the stand-ins'. When the page has
// a new build ready (its service worker), the game takes it as a level starts: it saves,
// stores its folder and has the page reload into the new build.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/CommandLine.hpp"
#include "app/Display.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "app/SourceInWindow.hpp"
#include "app/WindowPlayer.hpp"
#include "app/web/BrowserStorage.hpp"
#include "app/web/PlayerState.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/host/web/WebAudioOutput.hpp"
#include "engine/store/SettingsStore.hpp"
#include "sdk/web/BrowserClock.hpp"
#include "sdk/web/BrowserHaptics.hpp"
#include "sdk/web/BrowserNetwork.hpp"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kAnalyticsFile = "/data/analytics.jsonl";
// Frame times kept for the median: ten minutes at 60 Hz, so a long session does not pile them up.
constexpr size_t kFrameSamples = 36000;

// The services the browser has of its own; the rest stay stand-ins.
struct BrowserPlatform {
    explicit BrowserPlatform(engine::Log& log) : haptics(log), network(log) {}
    sdk::ServiceOverrides Overrides() { return {.haptics = &haptics, .clock = &clock, .network = &network}; }

    sdk::BrowserHaptics haptics;
    sdk::BrowserClock clock;
    sdk::BrowserNetwork network;
};

struct Game {
    app::RunOptions options;
    std::unique_ptr<BrowserPlatform> platform; // outlives the session that uses it
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::Display> display;
    std::unique_ptr<app::InputSource> player, windowEvents, inWindow;
    std::unique_ptr<app::RunLoop> loop;
    app::RunLimits limits;
    uint64_t ran = 0;
    long storedWrites = 0;
    std::streamoff analyticsRead = 0;
    std::vector<double> frameStarts; // ms, each frame run
    std::string scene;               // the active scene, as last announced
    uint64_t scenesLoaded = 0;       // as last seen: one more is a level (re)starting
    bool over = false;               // the run reached its end or stopped: no more turns
    bool started = false;            // the stored data was read and Start ran
    bool letGo = false;              // another tab plays: this one no longer touches the store
};

// The browser calls back into plain functions; this is what they work on.
Game* game = nullptr;

void Fail(const std::string& message) {
    std::fprintf(stderr, "snakedash: %s\n", message.c_str());
    // clang-format off
    EM_ASM({ if (Module.snakedashFail) Module.snakedashFail(UTF8ToString($0)); }, message.c_str());
    // clang-format on
}

// New lines of the analytics log, echoed to the console.
void EchoAnalytics(Game& g) {
    std::ifstream in(kAnalyticsFile, std::ios::binary);
    if (!in) return;
    in.seekg(g.analyticsRead);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break; // a line still being written
        std::printf("analytics: %s\n", line.c_str());
        g.analyticsRead = in.tellg();
    }
}

// After a frame: what the store committed goes to IndexedDB.
void Store(Game& g) {
    EchoAnalytics(g);
    const long writes = engine::Settings(g.session->GetEngine()).FileWrites();
    if (writes == g.storedWrites) return;
    g.storedWrites = writes;
    app::web::SyncStorage();
}

// The page's flag: another tab asked for the game (the page sets it before the game has started too).
bool LetGoAsked() {
    return EM_ASM_INT({ return Module.snakedashLetGo ? 1 : 0; }) != 0;
}

// Tells the page the store is saved and stored and this tab is done with it, so it can pass it on.
void Stopped(const std::string& error) {
    // clang-format off
    EM_ASM({ if (Module.snakedashStopped) Module.snakedashStopped(UTF8ToString($0)); }, error.c_str());
    // clang-format on
}

// Stops for good, its store saved and its folder copied to IndexedDB a last time, then calls done:
// from then on nothing this page does is stored.
void SaveAndStop(Game& g, const std::string& line, std::function<void(const std::string& error)> done) {
    g.letGo = true;
    g.over = true;
    emscripten_cancel_main_loop();
    if (g.session) {
        engine::Engine& engine = g.session->GetEngine();
        EchoAnalytics(g);
        engine.Get<engine::Audio>().SetOutput(nullptr);
        engine::Settings(engine).Close();
        engine.GetLog().Info(line);
    }
    app::web::CloseStorage(std::move(done));
}

// The other tab opens the store afresh from what this one leaves in IndexedDB.
void LetGo(Game& g) {
    if (g.letGo) return;
    SaveAndStop(g, "Another tab plays now: this one saved its progress and stopped", Stopped);
}

// The page reloads into the new build it keeps ready, which reads what this one stored.
void TakeUpdate(Game& g) {
    SaveAndStop(g, "An update is ready: saved, and starting it", [](const std::string& error) {
        if (!error.empty()) std::fprintf(stderr, "snakedash: %s\n", error.c_str());
        EM_ASM({ Module.snakedashTakeUpdate(); });
    });
}

// A scene made active is a level starting (or the loading scene before one): never mid-level, the
// moment for a new build; otherwise the page asks whether there is one.
void SceneLoaded(Game& g) {
    if (EM_ASM_INT({ return Module.snakedashUpdateReady ? 1 : 0; })) {
        TakeUpdate(g);
        return;
    }
    EM_ASM({
        if (Module.snakedashCheckForUpdate) Module.snakedashCheckForUpdate();
    });
}

void End(Game& g) {
    g.over = true;
    emscripten_cancel_main_loop();
    g.session->GetEngine().GetLog().Info(g.loop->Summary());
    engine::Settings(g.session->GetEngine()).Save();
    app::web::SyncStorage();
    EM_ASM({ Module.snakedashEnded = true; });
}

void Turn(Game& g) {
    if (g.over) return;
    const uint64_t before = g.ran;
    bool more = false;
    try {
        more = g.loop->Turn(g.limits, g.ran);
    } catch (const std::exception& e) {
        g.over = true;
        emscripten_cancel_main_loop();
        Fail(std::string("stopped: ") + e.what());
        return;
    }
    if (g.ran != before) {
        if (g.frameStarts.size() < kFrameSamples) g.frameStarts.push_back(emscripten_get_now());
        // clang-format off
        if (g.ran == 1)
            EM_ASM({
                Module.snakedashFirstFrameMs = performance.now();
                if (Module.snakedashFirstFrame) Module.snakedashFirstFrame();
            });
        // clang-format on
    }
    const engine::SceneManager& scenes = g.session->GetEngine().GetScenes();
    // The page's console hears each scene change, for the browser test.
    if (const std::string& scene = scenes.ActiveName(); scene != g.scene) {
        g.scene = scene;
        std::printf("scene: %s\n", scene.c_str());
    }
    Store(g);
    if (!more) {
        End(g);
    } else if (scenes.ScenesLoaded() != g.scenesLoaded) {
        // The first scene is the game's start, not a level's: the page has just loaded its build.
        if (std::exchange(g.scenesLoaded, scenes.ScenesLoaded()) != 0) SceneLoaded(g);
    }
}

void Frame(void*) {
    if (game) Turn(*game);
}

void Start(const std::string& storageError) {
    Game& g = *game;
    g.started = true;
    // Asked while the folder was being read: the store is not even opened.
    if (LetGoAsked()) {
        LetGo(g);
        return;
    }
    app::RunOptions& o = g.options;
    try {
        if (!storageError.empty()) std::fprintf(stderr, "snakedash: %s\n", storageError.c_str());
        if (o.dataDir.empty()) o.dataDir = kDataDir;
        o.engine.echoLog = true;
        g.session = std::make_unique<app::Session>(o, [&g](engine::Engine& e) {
            g.platform = std::make_unique<BrowserPlatform>(e.GetLog());
            return g.platform->Overrides();
        });
        engine::Engine& engine = g.session->GetEngine();
        engine.GetLog().SetCapture(false);
        engine.GetLog().SetVerbose(o.verbose);
        g.display = std::make_unique<app::Display>(engine, false);
        engine::WebAudioOutput::Attach(engine.Get<engine::Audio>(), engine.GetLog());
        engine::GlWindow& window = g.display->Window();
        app::InputSource* source = nullptr;
        if (o.autoplay) {
            g.player =
                std::make_unique<app::Autopilot>(*g.session, o.dt, app::WindowPlayer(window).FirstScreen());
            // The page's trips to the background still reach the game under the autopilot.
            g.windowEvents = std::make_unique<app::WindowPlayer>(window);
            g.inWindow = std::make_unique<app::SourceInWindow>(*g.windowEvents, *g.player);
            source = g.inWindow.get();
        } else {
            g.player = std::make_unique<app::WindowPlayer>(window);
            source = g.player.get();
        }
        g.loop = std::make_unique<app::RunLoop>(*g.session, *source, g.display.get());
        g.session->Start(o.scene);
        g.limits.frames = o.frames;
        g.limits.levels = o.levels;
    } catch (const std::exception& e) {
        Fail(e.what());
        return;
    }
    // Registered after the window's own listener, so the game has heard of the page going away when
    // this runs: one frame (undrawn) tells the game, as the browser gives no frames while hidden.
    // clang-format off
    EM_ASM({
        document.addEventListener("visibilitychange", () => {
            if (document.visibilityState === "hidden") Module._snakedash_page_hidden();
        });
    });
    // clang-format on
    emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void snakedash_page_hidden() {
    if (!game || !game->loop) return;
    Turn(*game);
    app::web::SyncStorage();
}

// Another tab asked for the game.
EMSCRIPTEN_KEEPALIVE void snakedash_let_go() {
    if (!game) {
        Stopped(""); // main refused the options: nothing was read or written
        return;
    }
    // Until then the folder is being read, and Start sees the page's flag.
    if (game->started) LetGo(*game);
}

// The median time between frames run (the first kFrameSamples), in milliseconds; 0 before two frames.
EMSCRIPTEN_KEEPALIVE double snakedash_frame_ms_median() {
    if (!game || game->frameStarts.size() < 2) return 0;
    std::vector<double> gaps;
    for (size_t i = 1; i < game->frameStarts.size(); ++i)
        gaps.push_back(game->frameStarts[i] - game->frameStarts[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

EMSCRIPTEN_KEEPALIVE int snakedash_storage_syncs() {
    return app::web::StorageSyncs();
}

// The player as the browser test reads it (app/web/PlayerState.hpp).
EMSCRIPTEN_KEEPALIVE const char* snakedash_player() {
    static std::string text;
    text = game && game->display ? app::web::PlayerState(game->session->GetEngine(), game->display->Window())
                                 : "{}";
    return text.c_str();
}

} // extern "C"

int main(int argc, char** argv) {
    if (LetGoAsked()) {
        Stopped("");
        return 0;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        Fail(parsed.error);
        return 2;
    }
    game = new Game;
    game->options = parsed.options;
    const std::string folder = game->options.dataDir.empty() ? kDataDir : game->options.dataDir;
    app::web::MountStorage(folder, Start);
    // The runtime lives on: the game starts once the stored data is read.
    return 0;
}
