/*
 * Starts the built game through the shell and judges it from outside, by its exit status, the text
 * it prints and the files it leaves. Most tests go through RunGame, which joins both output
 * streams; those that need standard output alone, or an extra descriptor, put their own command
 * together. Runs that play get a temporary data folder, so that progress stored by one cannot
 * change another. Status 0 means the run finished, and 2 that an option, an input file or an
 * output path was refused. The two tests that inspect screenshots are skipped where no GLES 3
 * context can be made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/store/SettingsStore.hpp"
#include "tests/TempFolder.hpp"
#include "tests/app/RunCommand.hpp"

namespace {

struct Result {
    int status;
    std::string output; // stdout and stderr together
};

// The arguments are pasted in unquoted, so the shell splits them into words: one string can carry
// several options, but a path with a space in it would break apart. The redirection comes last and
// lets tests search for error messages in the same text as the log.
Result RunGame(const std::string& args) {
    std::string cmd = std::string(SNAKEDASH_EXE) + " " + args + " 2>&1";
    Result r{-1, {}};
    r.status = testing_support::RunCommand(cmd, r.output);
    return r;
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    const std::string bytes = testing_support::ReadFile(path);
    // The width sits at bytes 16 to 19 and the height at 20 to 23, after the 8-byte signature and
    // the header chunk's length and type. Anything shorter gives 0 by 0, which matches no expected
    // size.
    if (bytes.size() < 24) return {0, 0};
    auto word = [&](size_t at) {
        uint32_t v = 0;
        // PNG numbers are big-endian: 00 00 09 24 becomes 9 * 256 + 36 = 2340. Without the cast, a
        // byte from 0x80 up could be sign-extended where char is signed and spoil the higher bits.
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

} // namespace

TEST(Executable, RunsTheDemoSceneHeadlessAndPrintsItsLog) {
    const testing_support::TempFolder folder("exe-demo");
    const std::string& data = folder.Path();
    Result r = RunGame("--headless --scene Demo --frames 60 --data-dir " + data);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("snakedash demo scene running"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data + "/settings.db"));
}

TEST(Executable, MalformedSceneExitsTwoNamingFileAndPlace) {
    const testing_support::TempFolder folder("exe-bad-content"), data("exe-bad-data");
    const std::string& content = folder.Path();
    std::filesystem::create_directories(content + "/scenes");
    std::ofstream(content + "/build.json") << R"(["Broken"])";
    // This is well-formed JSON with a number where a name belongs, so the message has to point at
    // the value inside the document, and not just at a syntax error.
    std::ofstream(content + "/scenes/Broken.json") << "{\"objects\": [\n  {\"name\": 3}\n]}";
    Result r = RunGame("--headless --frames 5 --content " + content + " --data-dir " + data.Path());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(content + "/scenes/Broken.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/objects/0/name"), std::string::npos) << r.output;
}

TEST(Executable, BadOptionsExitTwoWithTheUsage) {
    // The last two are well formed in themselves: other tests here pass the same options beside
    // --headless and --out and are accepted. They check that an option is also refused for what is
    // missing next to it.
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--dt zero", "--seed x1",
                             "--screenshot-every 5", "--screen 1080x2340"}) {
        Result r = RunGame(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: snakedash"), std::string::npos) << args;
    }
}

TEST(Executable, HeadlessScreenshotsArePngsOfTheScene) {
    const testing_support::TempFolder folder("exe-shots"), data("exe-shots-data");
    const std::string& out = folder.Path();
    Result r = RunGame("--headless --scene SnakeDemo --frames 120 --screenshot-every 60 --out " + out +
                       " --data-dir " + data.Path());
    // Looked for before the status, so that a machine that cannot render skips the test whatever
    // the exit code was.
    if (r.output.find("cannot render offscreen") != std::string::npos)
        GTEST_SKIP() << "no GLES 3 context can be made here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* name : {"/frame_000060.png", "/frame_000120.png"}) {
        std::ifstream png(out + name, std::ios::binary);
        ASSERT_TRUE(png) << name << "\n" << r.output;
        char magic[8] = {};
        png.read(magic, 8);
        // The signature's first byte is not a letter; the three after it spell PNG.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
        // A picture of one even colour compresses to very little, so the file size serves as a
        // cheap sign that something was drawn.
        EXPECT_GT(std::filesystem::file_size(out + name), 5000u) << name << " looks blank";
    }
    EXPECT_FALSE(std::filesystem::exists(out + "/frame_000030.png"));
}

TEST(Executable, AHeadlessScreenSizeIsWhatTheGameTheAutopilotAndTheScreenshotsSee) {
    struct Case {
        const char* name;
        const char* args;
        // Whether the recording should hold frames with a press at all; the run without a player
        // must have none.
        bool touches;
    };
    const Case cases[] = {{"autopilot", "--autoplay", true}, {"no player", "--scene SnakeDemo", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::TempFolder folder("exe-screen"), data("exe-screen-data");
        const std::string& dir = folder.Path();
        Result r = RunGame(std::string("--headless ") + c.args +
                           " --screen 2340x1080 --frames 300 --screenshot-every 300 --out " + dir +
                           " --record " + dir + "/run.txt --data-dir " + data.Path());
        if (r.output.find("cannot render offscreen") != std::string::npos)
            GTEST_SKIP() << "no GLES 3 context can be made here: " << r.output;
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(PngSize(dir + "/frame_000300.png"), std::make_pair(2340u, 1080u));
        // Every frame is played on that screen, and the autopilot's presses land within it.
        std::ifstream run(dir + "/run.txt");
        std::string line;
        // Drops the header line, which holds no frame.
        std::getline(run, line);
        int frames = 0, presses = 0;
        float dt, held, mouseX, x, y, w, h;
        // Takes the seven numbers of a frame, then getline discards the two text fields left on
        // the line. A line that does not parse ends the loop early, which the frame count below
        // then shows.
        while (run >> dt >> held >> mouseX >> x >> y >> w >> h && std::getline(run, line)) {
            ++frames;
            EXPECT_EQ(w, 2340.0f) << "frame " << frames;
            EXPECT_EQ(h, 1080.0f) << "frame " << frames;
            // The position means something only during a press; without one it may be 0, 0, which
            // would fail the strict bounds.
            if (held == 0) continue;
            ++presses;
            EXPECT_TRUE(x > 0 && x < 2340 && y > 0 && y < 1080)
                << "frame " << frames << ": " << x << "," << y;
        }
        EXPECT_EQ(frames, 300);
        EXPECT_EQ(presses > 0, c.touches) << presses << " frames held";
    }
}

TEST(Executable, ARecordedRunReplaysToTheSameDump) {
    // Two data folders, so that the replay does not start from progress the recorded run has
    // stored.
    const testing_support::TempFolder folder("exe-replay"), dataA("exe-replay-a"), dataB("exe-replay-b");
    const std::string& dir = folder.Path();
    std::string common = " --headless --scene SnakeDemo --frames 90 --seed 5 --dt 0.02 ";
    Result rec = RunGame(common + "--record " + dir + "/run.txt --dump-state " + dir + "/a.json --data-dir " +
                         dataA.Path());
    ASSERT_EQ(rec.status, 0) << rec.output;
    // The replay brings its own seed, scene and frame times.
    Result play = RunGame("--headless --replay " + dir + "/run.txt --dump-state " + dir +
                          "/b.json --data-dir " + dataB.Path());
    ASSERT_EQ(play.status, 0) << play.output;
    using testing_support::ReadFile;
    std::string a = ReadFile(dir + "/a.json");
    // Keeps two missing or empty dumps from passing as equal.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, ReadFile(dir + "/b.json"));
    std::string lines = ReadFile(dir + "/run.txt");
    // One header line and one line for each of the 90 frames.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 91);
}

TEST(Executable, ABadReplayFileExitsTwoNamingItsLine) {
    const testing_support::TempFolder folder("exe-bad-replay");
    const std::string& dir = folder.Path();
    // The header and the first frame are good, the second frame stops after four fields. Lines
    // count from 1 with the header included, so the message must say 3.
    std::ofstream(dir + "/bad.txt") << "snakedash-input 1 seed=0\n0.016 0 0 0 0 1080 1920 - -\n0.016 0 0 0\n";
    Result r = RunGame("--headless --replay " + dir + "/bad.txt --data-dir " + dir);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(dir + "/bad.txt:3: expected 9 fields"), std::string::npos) << r.output;
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool IsHaptic(const std::string& line) {
    // Searching backwards from position 0 can match only at the very start of the line.
    return line.rfind("haptic ", 0) == 0;
}

} // namespace

TEST(Executable, HapticLinesShowOnlyWhenVerboseAndTheRunEndsWithItsSummary) {
    const testing_support::TempFolder quietData("exe-quiet"), verboseData("exe-verbose");
    // Standard output only: the summary is its last line.
    auto play = [](const std::string& data, const std::string& extra) {
        std::string out;
        const int status = testing_support::RunCommand(std::string(SNAKEDASH_EXE) +
                                                           " --headless --autoplay --levels 1 --seed 7"
                                                           " --data-dir " +
                                                           data + extra + " 2>/dev/null",
                                                       out);
        // An ASSERT cannot be used here, as it returns without a value and this lambda returns the
        // lines.
        EXPECT_EQ(status, 0) << out;
        return Lines(out);
    };
    const std::vector<std::string> quiet = play(quietData.Path(), "");
    std::vector<std::string> verbose = play(verboseData.Path(), " --verbose");
    EXPECT_EQ(std::count_if(quiet.begin(), quiet.end(), IsHaptic), 0);
    EXPECT_GT(std::count_if(verbose.begin(), verbose.end(), IsHaptic), 5) << "a level pays in with pulses";
    // Apart from those the two runs print the same lines.
    verbose.erase(std::remove_if(verbose.begin(), verbose.end(), IsHaptic), verbose.end());
    // Compares order as well as content, so both runs must start alike: the same seed, and a fresh
    // folder for each.
    EXPECT_EQ(verbose, quiet);

    // Opened once the game has ended, to hold the summary's figures against what was really saved.
    // The fallbacks, 0 money and length 1, stand for keys that were never stored.
    engine::Log log;
    engine::SettingsStore store;
    store.Open(quietData.Path(), log);
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(quiet.empty());
    EXPECT_EQ(quiet.back(), "run: 1 levels won, 0 lost, money " + std::to_string(store.GetInt("Money", 0)) +
                                ", length " + std::to_string(store.GetInt("Length", 1)));
    EXPECT_EQ(std::count_if(quiet.begin(), quiet.end(),
                            [](const std::string& l) { return l.rfind("run: ", 0) == 0; }),
              1);
}

TEST(Executable, PipedOutputAndErrorsArriveInTheOrderWritten) {
    const testing_support::TempFolder data("exe-order");
    // The game's lines, the summary, then an error at the very end: standard output held back in a
    // buffer would come after the error.
    Result r = RunGame("--headless --scene Demo --frames 5 --dump-state " + data.Path() +
                       "/missing/state.json --data-dir " + data.Path());
    EXPECT_EQ(r.status, 2) << r.output;
    const std::vector<std::string> lines = Lines(r.output);
    // Gives the index of the first line with this start, or lines.size() when there is none.
    auto at = [&](const std::string& start) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(start, 0) == 0; }) -
               lines.begin();
    };
    const long demo = at("snakedash demo scene running"), summary = at("run: "),
               error = at("snakedash: cannot write");
    // With the error known to be present, the two comparisons below also prove the other lines
    // exist: an absent one would have the index lines.size() and could not come before it.
    ASSERT_LT(error, static_cast<long>(lines.size())) << r.output;
    EXPECT_LT(demo, summary) << r.output;
    EXPECT_LT(summary, error) << r.output;
}

// A launcher (or a benchmark) hears once, on the descriptor it handed over, that the first frame is
// shown: headless, drawn for screenshots and in a window.
TEST(Executable, SaysOnceOnItsDescriptorThatTheFirstFrameIsShown) {
    const struct {
        const char* what;
        // Shell assignments put in front of the command, so they hold for that one run; each ends
        // in a space to keep it apart from the executable's path.
        const char* environment;
        const char* args;
    } cases[] = {
        {"headless", "", "--headless"},
        {"drawn for screenshots", "", "--headless --screenshot-every 2 --out "},
        // SDL's offscreen driver needs no display, but the game asks for a display's name first.
        {"in a window", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DISPLAY=:snakedash-test ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing_support::TempFolder folder("exe-first-frame");
        const std::string told = folder.Path() + "/told.txt";
        std::string args = c.args;
        // The folder is known only inside the loop, so the case that draws leaves its --out open
        // and gets the path here.
        if (args.ends_with("--out ")) args += folder.Path() + "/shots";
        std::string output;
        // The shell opens descriptor 3 on the file before the game starts, as a launcher would
        // hand one over. The game's usual output stays out of that file and goes to output.
        const int status = testing_support::RunCommand(
            std::string(c.environment) + SNAKEDASH_EXE + " --frames 3 --first-frame-fd 3 --data-dir " +
                folder.Path() + "/data " + args + " 3>" + told + " 2>&1",
            output);
        ASSERT_EQ(status, 0) << output;
        EXPECT_EQ(output.find("running headless"), std::string::npos) << output; // the window did open
        // Three frames are played, so comparing the whole file shows that the line came once and
        // not with each frame.
        EXPECT_EQ(testing_support::ReadFile(told), "first frame\n") << output;
    }
}
