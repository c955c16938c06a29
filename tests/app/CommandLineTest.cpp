// The command line parsed into the one RunOptions: each value lands where the part that
// takes it reads it, and a seed given on the line is told apart from none (a replay's own
// applies only then, 0 included).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"

using app::RunOptions;

// Feeds literal argument lists to app::ParseCommandLine and checks the ParseResult that comes
// back: the options of an accepted line, or the error text of a refused one. The first test pairs
// each line with a predicate over RunOptions, the second pairs it with the exact message, and the
// third reads a single result directly. An empty error marks a line as accepted, so the options
// are read after that is asserted. The rows share no state, since each parse takes its own vector
// and returns its own result.
TEST(CommandLine, EachValueLandsWhereItsPartReadsIt) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::function<bool(const RunOptions&)> holds;
    } cases[] = {
        {"nothing given: the defaults",
         {},
         [](const RunOptions& o) {
             // The frame time is compared exactly, so the default has to be the float 1.0f / 60.0f
             // itself; a rounded 0.0167f would fail here.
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
        // A refused line ends the test here, as its options would mean nothing. A predicate that
        // fails below lets the later rows run, and the trace names the row, because the failure
        // itself shows just a false.
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(c.holds(r.options));
    }
}

// Messages are compared whole, so rewording one in the parser means changing its row here. An
// empty value counts as a missing one, and a number must use up its whole argument: 5x is refused,
// not read as 5.
TEST(CommandLine, ABadLineIsRefusedNamingWhatItsOptionNeeds) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--headless", "--frames", "2", "-x"}, "unknown option -x"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--sdk", ""}, "--sdk needs a value"},
        {{"--content", ""}, "--content needs a value"},
        {{"--frames", "0"}, "--frames needs a whole number above 0"},
        {{"--frames", "5x"}, "--frames needs a whole number above 0"},
        {{"--levels", "-1"}, "--levels needs a whole number above 0"},
        {{"--seed", "x1"}, "--seed needs a whole number"},
        {{"--seed"}, "--seed needs a whole number"},
        {{"--screenshot-every", "0"}, "--screenshot-every needs a whole number above 0"},
        {{"--first-frame-fd", "-1"}, "--first-frame-fd needs a file descriptor, a whole number from 0"},
        {{"--screen", "15x100"},
         "--screen needs a size WxH in pixels, each side from 16 to 8192 (e.g. 1080x2340)"},
        {{"--dt", "0.2"}, "--dt needs seconds from 0.001 to 0.1 (a thousandth to a tenth of a second)"},
        // The first bad option is the one named.
        {{"--frames", "0", "--bogus"}, "--frames needs a whole number above 0"},
        // Options that go together only one way, checked once every option has been read.
        {{"--record", "a", "--replay", "b"}, "--record and --replay cannot go together"},
        {{"--headless", "--screen", "100x100", "--replay", "b"}, "--screen and --replay cannot go together"},
        {{"--screen", "100x100"}, "--screen needs --headless"},
        {{"--screenshot-every", "5"}, "--screenshot-every needs --out DIR"},
    };
    for (const auto& c : cases) {
        // The trace shows the first argument alone, so every row needs at least one.
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(app::ParseCommandLine(c.args).error, c.error);
    }
}

TEST(CommandLine, TheFirstFrameDescriptorMayBeZeroAndTheHelpNeedsNothingElse) {
    app::ParseResult r = app::ParseCommandLine({"--first-frame-fd", "0", "-h"});
    ASSERT_EQ(r.error, "");
    // Zero is a valid descriptor, so the range starts there, unlike --frames, which refuses 0.
    EXPECT_EQ(r.options.firstFrameFd, 0);
    EXPECT_TRUE(r.options.help);
}
