// snakedash: plays the game in a window, or headless for tests and CI.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "app/Options.hpp"
#include "app/Session.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/StateDump.hpp"
#include "sdk/SdkBehaviour.hpp"

namespace {

int Fail(const std::string& message, bool usage) {
    std::fprintf(stderr, "snakedash: %s\n", message.c_str());
    if (usage) std::fputs(app::Usage(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) return Fail(parsed.error, true);
    const app::Options& o = parsed.options;
    if (o.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    if (!o.recordFile.empty() || !o.replayFile.empty() || o.screenshotEvery > 0 || o.autoplay || o.levels)
        return Fail("this build has no recorder, renderer or autopilot yet", false);
    if (!o.headless) std::fputs("snakedash: no window host in this build; running headless\n", stderr);

    try {
        app::SessionOptions so;
        so.contentDir = o.contentDir;
        so.dataDir = o.dataDir.empty() ? app::DefaultDataDir() : o.dataDir;
        so.sdkFile = o.sdkFile;
        so.seed = o.seed;
        so.dt = o.dt.value_or(1.0f / 60.0f);
        so.echoLog = true;
        app::Session session(so);
        session.Start(o.scene);
        uint64_t frames = o.frames.value_or(600);
        session.Runner().Run(frames);
        if (!o.dumpStateFile.empty()) {
            std::ofstream out(o.dumpStateFile);
            out << engine::DumpState(session.GetEngine()).dump(1) << "\n";
            if (!out) return Fail("cannot write " + o.dumpStateFile, false);
        }
    } catch (const engine::ContentError& e) {
        return Fail(e.what(), false);
    } catch (const sdk::BehaviourError& e) {
        return Fail(e.what(), false);
    } catch (const std::exception& e) {
        return Fail(std::string("stopped: ") + e.what(), false);
    }
    return 0;
}
