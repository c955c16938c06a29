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

} // namespace

int main(int argc, char** argv) {
    // Piped into a file or a pager the log still arrives line by line.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // A log piped into a reader that went away, a file-size limit: failed writes, named where they are made.
    engine::IgnoreWriteSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) return Fail(parsed.error, true);
    app::RunOptions& o = parsed.options;
    if (o.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    bool window = !o.headless;
    if (window && !engine::GlWindow::DisplayNamed()) {
        Say("no display; running headless");
        window = false;
    }

    try {
        std::unique_ptr<app::ReplayReader> replay;
        if (!o.replayFile.empty()) replay = std::make_unique<app::ReplayReader>(o.replayFile);

        if (o.dataDir.empty()) o.dataDir = app::DefaultDataDir();
        if (replay && !o.seedGiven) o.engine.seed = replay->Header().seed;
        if (replay && o.scene.empty()) o.scene = replay->Header().scene;
        o.engine.echoLog = true;
        // Where a picture is drawn, the GL driver loads on this thread (SDL's video stays on the main
        // thread) while the session reads the content, and the display its font, on another: the two
        // are most of a rendered start.
        const bool drawn = window || o.screenshotEvery > 0;
        auto loading = std::async(drawn ? std::launch::async : std::launch::deferred, [&o, drawn] {
            Loaded l{std::make_unique<app::Session>(o), nullptr};
            if (drawn) l.assets = app::Display::LoadAssets(l.session->GetEngine());
            return l;
        });
        const std::filesystem::path rendererNote = std::filesystem::path(o.dataDir) / "renderer.txt";
        std::unique_ptr<engine::GlWindow> opened;
        bool offscreen = false;
        std::string offscreenFailure;
        if (window) {
            try {
                opened = std::make_unique<engine::GlWindow>(app::Display::OptionsFor(false),
                                                            FirstLine(rendererNote));
            } catch (const engine::HostError& e) {
                Say(std::string(e.what()) + "; running headless");
            }
        }
        if (!opened && o.screenshotEvery > 0) {
            try {
                // A replay's screenshots come out at its screen size, others at the one asked for.
                engine::Screen size =
                    replay ? replay->FirstScreen() : o.screen.value_or(engine::Screen{540, 960});
                opened = std::make_unique<engine::GlWindow>(app::Display::OptionsFor(true, size));
                offscreen = true;
            } catch (const engine::HostError& e) {
                offscreenFailure = std::string("cannot render offscreen for screenshots: ") + e.what();
            }
        }
        Loaded loaded = loading.get(); // bad content stops the run before a missing GL does
        app::Session& session = *loaded.session;
        if (!offscreenFailure.empty()) {
            Say(offscreenFailure);
            return 1;
        }
        // Nothing reads the lines back, and a long session would pile them up.
        session.GetEngine().GetLog().SetCapture(false);
        session.GetEngine().GetLog().SetVerbose(o.verbose);

        std::unique_ptr<app::Display> display;
        if (opened) {
            // The next start asks the driver for what it kept this time (written once the folder is ours).
            std::string why;
            if (!offscreen && opened->Renderer() != FirstLine(rendererNote) &&
                !engine::WriteRegularFile(rendererNote, opened->Renderer() + "\n", why))
                Say(rendererNote.string() + " " + why + "; the renderer is not noted for the next start");
            display = std::make_unique<app::Display>(std::move(opened), offscreen, std::move(loaded.assets));
        }
        if (display) display->SetScreenshots(o.screenshotEvery, o.outDir);
        bool windowed = display && !display->Offscreen();
        // Headless runs go faster than sound plays; they stay silent.
        if (windowed)
            engine::SdlAudioOutput::Attach(session.GetEngine().Get<engine::Audio>(),
                                           session.GetEngine().GetLog());

        // Any InputSource drives the run: a replay, the autopilot, the window or nothing.
        std::unique_ptr<app::InputSource> player;
        app::InputSource* source = replay.get();
        if (!source) {
            if (o.autoplay)
                player = std::make_unique<app::Autopilot>(
                    session, o.dt,
                    windowed ? app::WindowPlayer(display->Window()).FirstScreen()
                             : o.screen.value_or(engine::Screen{}));
            else if (windowed)
                player = std::make_unique<app::WindowPlayer>(display->Window());
            else
                player = std::make_unique<app::IdleInput>(o.dt, o.screen.value_or(engine::Screen{}));
            source = player.get();
        }
        // The autopilot or a replay in a window still hears the window close and go away.
        std::unique_ptr<app::InputSource> windowEvents, inWindow;
        if (windowed && (replay || o.autoplay)) {
            windowEvents = std::make_unique<app::WindowPlayer>(display->Window());
            inWindow = std::make_unique<app::SourceInWindow>(*windowEvents, *source);
            source = inWindow.get();
        }
        std::unique_ptr<app::InputRecorder> recorder;
        if (!o.recordFile.empty()) {
            recorder = std::make_unique<app::InputRecorder>(*source, o.recordFile,
                                                            app::ReplayHeader{o.engine.seed, o.scene});
            source = recorder.get();
        }

        app::RunLoop loop(session, *source, display.get());
        session.Start(o.scene);
        app::RunLimits limits;
        limits.frames = o.frames;
        limits.levels = o.levels;
        // Headless and without an end of its own, a run stops after ten seconds of game time.
        if (!limits.frames && !limits.levels && !windowed && !replay) limits.frames = 600;
        uint64_t ran = 0;
        bool told = o.firstFrameFd < 0;
        while (loop.Turn(limits, ran))
            if (!told && ran > 0) {
                if (display) display->Window().Finish(); // drawn, not only queued
                TellFirstFrame(o.firstFrameFd);
                told = true;
            }
        session.GetEngine().GetLog().Info(loop.Summary());

        if (!o.dumpStateFile.empty()) {
            std::ofstream out(o.dumpStateFile);
            out << engine::DumpState(session.GetEngine()).dump(1) << "\n";
            if (!out) return Fail("cannot write " + o.dumpStateFile, false);
        }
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
    return 0;
}
