// The command line parsed into the one RunOptions: each value lands where the part that
// takes it reads it, and a seed given on the line is told apart from none (a replay's own
// applies only then, 0 included).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"

using app::RunOptions;

TEST(CommandLine, EachValueLandsWhereItsPartReadsIt) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::function<bool(const RunOptions&)> holds;
    } cases[] = {
        {"nothing given: the defaults",
         {},
         [](const RunOptions& o) {
             return !o.seedGiven && o.engine.seed == 0 && o.dt == 1.0f / 60.0f && o.dataDir.empty() &&
                    o.engine.contentDir.empty() && !o.engine.echoLog && !o.frames && !o.levels;
         }},
        {"a seed of 0 is still a seed given",
         {"--seed", "0"},
         [](const RunOptions& o) { return o.seedGiven && o.engine.seed == 0; }},
        {"the seed goes to the engine",
         {"--seed", "42"},
         [](const RunOptions& o) { return o.seedGiven && o.engine.seed == 42; }},
        {"the content folder goes to the engine",
         {"--content", "/c"},
         [](const RunOptions& o) { return o.engine.contentDir == "/c" && o.engine.contentOverlay.empty(); }},
        {"the data folder, the stand-ins and the frame time",
         {"--data-dir", "/d", "--sdk", "/s.json", "--dt", "0.02"},
         [](const RunOptions& o) { return o.dataDir == "/d" && o.sdkFile == "/s.json" && o.dt == 0.02f; }},
        {"the executable's own",
         {"--headless", "--autoplay", "--levels", "3", "--scene", "Demo"},
         [](const RunOptions& o) {
             return o.headless && o.autoplay && o.levels == 3 && o.scene == "Demo" && !o.seedGiven;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::ParseResult r = app::ParseCommandLine(c.args);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(c.holds(r.options));
    }
}
