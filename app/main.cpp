// snakedash: plays the game in a window, or headless for tests and CI.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/CommandLine.hpp"
#include "app/Display.hpp"
#include "app/IdleInput.hpp"
#include "app/InputRecorder.hpp"
#include "app/ReplayReader.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "app/SourceInWindow.hpp"
#include "app/WindowPlayer.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RegularFile.hpp"
#include "engine/core/StateDump.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/host/SdlAudioOutput.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/store/SettingsStore.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"

namespace {

int Fail(const std::string& message, bool usage) {
    std::fprintf(stderr, "snakedash: %s\n", message.c_str());
    if (usage) std::fputs(app::Usage(), stderr);
    return 2;
}

void Say(const std::string& message) {
    std::fprintf(stderr, "snakedash: %s\n", message.c_str());
}

// Says that the first frame is shown, on a descriptor the launcher handed over.
void TellFirstFrame(int fd) {
    const char line[] = "first frame\n";
    if (write(fd, line, sizeof line - 1) < 0) Say("cannot write to --first-frame-fd " + std::to_string(fd));
    close(fd);
}

// What is read while the window opens.
struct Loaded {
    std::unique_ptr<app::Session> session;
    std::unique_ptr<engine::RenderAssets> assets; // where a picture is drawn
};

// The file's first line; "" when there is none (or it is no regular file of a few bytes).
std::string FirstLine(const std::filesystem::path& file) {
    const engine::FileRead read = engine::ReadRegularFile(file, 4096, "note");
    return read.text.substr(0, read.text.find('\n'));
}

bool WindowWanted(const app::RunOptions& o) {
    if (o.headless) return false;
    if (engine::GlWindow::DisplayNamed()) return true;
    Say("no display; running headless");
    return false;
}

// The replay asked for, if any; its seed and scene, and the default data folder, complete the options.
std::unique_ptr<app::ReplayReader> OpenReplay(app::RunOptions& o) {
    std::unique_ptr<app::ReplayReader> replay;
    if (!o.replayFile.empty()) replay = std::make_unique<app::ReplayReader>(o.replayFile);
    if (o.dataDir.empty()) o.dataDir = app::DefaultDataDir();
    if (replay && !o.seedGiven) o.engine.seed = replay->Header().seed;
    if (replay && o.scene.empty()) o.scene = replay->Header().scene;
    o.engine.echoLog = true;
    return replay;
}

// Where a picture is drawn, the GL driver loads on this thread (SDL's video stays on the main thread)
// while the session reads the content, and the display its font, on another: the two are most of a
// rendered start.
std::future<Loaded> StartLoading(const app::RunOptions& o, bool drawn) {
    return std::async(drawn ? std::launch::async : std::launch::deferred, [&o, drawn] {
        Loaded l{std::make_unique<app::Session>(o), nullptr};
        if (drawn) l.assets = app::Display::LoadAssets(l.session->GetEngine());
        return l;
    });
}

// What is drawn on: a window, an offscreen surface for screenshots, or nothing.
struct Surface {
    std::unique_ptr<engine::GlWindow> window;
    bool offscreen = false;
    std::string failure; // screenshots were asked for and cannot be drawn
};

std::unique_ptr<engine::GlWindow> OpenWindow(const std::filesystem::path& rendererNote) {
    try {
        return std::make_unique<engine::GlWindow>(app::Display::OptionsFor(false), FirstLine(rendererNote));
    } catch (const engine::HostError& e) {
        Say(std::string(e.what()) + "; running headless");
        return nullptr;
    }
}

Surface OpenOffscreen(const app::RunOptions& o, app::ReplayReader* replay) {
    try {
        // A replay's screenshots come out at its screen size, others at the one asked for.
        engine::Screen size = replay ? replay->FirstScreen() : o.screen.value_or(engine::Screen{540, 960});
        return {std::make_unique<engine::GlWindow>(app::Display::OptionsFor(true, size)), true, ""};
    } catch (const engine::HostError& e) {
        return {nullptr, false, std::string("cannot render offscreen for screenshots: ") + e.what()};
    }
}

Surface OpenSurface(const app::RunOptions& o, bool window, app::ReplayReader* replay,
                    const std::filesystem::path& rendererNote) {
    Surface s;
    if (window) s.window = OpenWindow(rendererNote);
    if (!s.window && o.screenshotEvery > 0) s = OpenOffscreen(o, replay);
    return s;
}

// The next start asks the driver for what it kept this time (written once the folder is ours).
void NoteRenderer(const engine::GlWindow& window, const std::filesystem::path& note) {
    std::string why;
    if (window.Renderer() != FirstLine(note) &&
        !engine::WriteRegularFile(note, window.Renderer() + "\n", why))
        Say(note.string() + " " + why + "; the renderer is not noted for the next start");
}

// The display on the surface, with the screenshots asked for; none without a surface.
std::unique_ptr<app::Display> MakeDisplay(Surface surface, std::unique_ptr<engine::RenderAssets> assets,
                                          const std::filesystem::path& rendererNote,
                                          const app::RunOptions& o) {
    if (!surface.window) return nullptr;
    if (!surface.offscreen) NoteRenderer(*surface.window, rendererNote);
    auto display =
        std::make_unique<app::Display>(std::move(surface.window), surface.offscreen, std::move(assets));
    display->SetScreenshots(o.screenshotEvery, o.outDir);
    return display;
}

// Any InputSource drives the run: a replay, the autopilot, the window or nothing. The autopilot or a
// replay in a window still hears the window close and go away; a recorder writes what the run was given.
struct Input {
    std::unique_ptr<app::InputSource> player, windowEvents, inWindow;
    std::unique_ptr<app::InputRecorder> recorder;
    app::InputSource* source = nullptr; // the last of the chain
};

// windowed: the display when it has a window.
std::unique_ptr<app::InputSource> MakePlayer(const app::RunOptions& o, app::Session& session,
                                             app::Display* windowed) {
    if (o.autoplay)
        return std::make_unique<app::Autopilot>(session, o.dt,
                                                windowed ? app::WindowPlayer(windowed->Window()).FirstScreen()
                                                         : o.screen.value_or(engine::Screen{}));
    if (windowed) return std::make_unique<app::WindowPlayer>(windowed->Window());
    return std::make_unique<app::IdleInput>(o.dt, o.screen.value_or(engine::Screen{}));
}

Input MakeInput(const app::RunOptions& o, app::Session& session, app::Display* windowed,
                app::ReplayReader* replay) {
    Input in;
    in.source = replay;
    if (!in.source) {
        in.player = MakePlayer(o, session, windowed);
        in.source = in.player.get();
    }
    if (windowed && (replay || o.autoplay)) {
        in.windowEvents = std::make_unique<app::WindowPlayer>(windowed->Window());
        in.inWindow = std::make_unique<app::SourceInWindow>(*in.windowEvents, *in.source);
        in.source = in.inWindow.get();
    }
    if (!o.recordFile.empty()) {
        in.recorder = std::make_unique<app::InputRecorder>(*in.source, o.recordFile,
                                                           app::ReplayHeader{o.engine.seed, o.scene});
        in.source = in.recorder.get();
    }
    return in;
}

app::RunLimits LimitsFor(const app::RunOptions& o, bool windowed, bool replayed) {
    app::RunLimits limits{o.frames, o.levels};
    // Headless and without an end of its own, a run stops after ten seconds of game time.
    if (!limits.frames && !limits.levels && !windowed && !replayed) limits.frames = 600;
    return limits;
}

// Turns the loop until a limit or the input's end, telling the launcher once the first frame is shown.
void PlayOut(app::RunLoop& loop, const app::RunLimits& limits, int firstFrameFd, app::Display* display) {
    uint64_t ran = 0;
    bool told = firstFrameFd < 0;
    while (loop.Turn(limits, ran))
        if (!told && ran > 0) {
            if (display) display->Window().Finish(); // drawn, not only queued
            TellFirstFrame(firstFrameFd);
            told = true;
        }
}

int WriteDump(app::Session& session, const std::string& file) {
    std::ofstream out(file);
    out << engine::DumpState(session.GetEngine()).dump(1) << "\n";
    return out ? 0 : Fail("cannot write " + file, false);
}

int Play(app::RunOptions& o) {
    const bool window = WindowWanted(o);
    std::unique_ptr<app::ReplayReader> replay = OpenReplay(o);
    std::future<Loaded> loading = StartLoading(o, window || o.screenshotEvery > 0);
    const std::filesystem::path rendererNote = std::filesystem::path(o.dataDir) / "renderer.txt";
    Surface surface = OpenSurface(o, window, replay.get(), rendererNote);
    Loaded loaded = loading.get(); // bad content stops the run before a missing GL does
    if (!surface.failure.empty()) {
        Say(surface.failure);
        return 1;
    }
    app::Session& session = *loaded.session;
    engine::Log& log = session.GetEngine().GetLog();
    log.SetCapture(false); // nothing reads the lines back, and a long session would pile them up
    log.SetVerbose(o.verbose);

    std::unique_ptr<app::Display> display =
        MakeDisplay(std::move(surface), std::move(loaded.assets), rendererNote, o);
    app::Display* windowed = display && !display->Offscreen() ? display.get() : nullptr;
    // Headless runs go faster than sound plays; they stay silent.
    if (windowed) engine::SdlAudioOutput::Attach(session.GetEngine().Get<engine::Audio>(), log);
    Input input = MakeInput(o, session, windowed, replay.get());

    app::RunLoop loop(session, *input.source, display.get());
    session.Start(o.scene);
    PlayOut(loop, LimitsFor(o, windowed != nullptr, replay != nullptr), o.firstFrameFd, display.get());
    log.Info(loop.Summary());
    return o.dumpStateFile.empty() ? 0 : WriteDump(session, o.dumpStateFile);
}

} // namespace

int main(int argc, char** argv) {
    // Piped into a file or a pager the log still arrives line by line.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // A log piped into a reader that went away, a file-size limit: failed writes, named where they are made.
    engine::IgnoreWriteSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) return Fail(parsed.error, true);
    if (parsed.options.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    try {
        return Play(parsed.options);
    } catch (const app::ReplayError& e) {
        return Fail(e.what(), false);
    } catch (const engine::ContentError& e) {
        return Fail(e.what(), false);
    } catch (const sdk::BehaviourError& e) {
        return Fail(e.what(), false);
    } catch (const engine::FolderInUse& e) {
        return Fail(e.what(), false);
    } catch (const std::exception& e) {
        return Fail(std::string("stopped: ") + e.what(), false);
    }
}
