/*
 * Feeds made-up frame samples through a real session, records them to a text file and checks that
 * replaying the file ends in the same engine state. Recorder, reader and scripted player are all
 * input sources, so one helper can drive a run from each of them and dump the result as JSON for
 * comparison. Separate tests hold the text format to exact round trips and to errors that name the
 * faulty line. Playback depends on both: a float that lost a bit, or a skipped sample, could send
 * the second run elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/InputRecorder.hpp"
#include "app/ReplayFormat.hpp"
#include "app/ReplayReader.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/core/StateDump.hpp"
#include "tests/TempFolder.hpp"

using namespace app;

namespace {

using testing_support::TempFolder;

// Only builds the path and creates nothing, which is why the malformed-file test can use it to
// name a replay that does not exist.
std::string TempFile(const TempFolder& folder, const std::string& name) {
    return (std::filesystem::path(folder.Path()) / name).string();
}

std::string Write(const TempFolder& folder, const std::string& name, const std::string& text) {
    std::string path = TempFile(folder, name);
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // reader opens the path. Binary mode keeps each "\n" a single byte on every platform.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A player made of a function of the frame number.
class ScriptedInput final : public InputSource {
public:
    ScriptedInput(uint64_t frames, std::function<FrameSample(uint64_t)> script)
        : frames_(frames), script_(std::move(script)) {}
    std::optional<FrameSample> Next(uint64_t frame) override {
        // Frames count from 1 and the last one is included: with 150, frame 150 still gets a
        // sample and frame 151 ends the input.
        if (frame > frames_) return std::nullopt;
        return script_(frame);
    }
    // This calls the script an extra time for frame 1, so a script must depend on the frame number
    // alone and keep no state between calls.
    engine::Screen FirstScreen() override { return script_(1).screen; }

private:
    uint64_t frames_;
    std::function<FrameSample(uint64_t)> script_;
};

// Steers left and right with pauses, presses M once, and is resized half way through; frame times vary.
FrameSample Wobble(uint64_t f) {
    FrameSample s;
    float t = static_cast<float>(f);
    // Frame times swing between about 0.0127 and 0.0207 seconds, so a replay that assumed a fixed
    // step would drift from the recording.
    s.dt = 1.0f / 60.0f + 0.004f * std::sin(t * 0.7f);
    // Held while the remainder is 0 to 29: frames 1 to 29 are held, 30 to 39 released, and 40
    // presses again.
    s.input.pointerHeld = f % 40 < 30;
    s.input.mouseX = 0.9f * std::sin(t * 0.11f);
    s.input.pointer = {270 + 100 * std::sin(t * 0.05f), 300};
    if (f == 25) s.input.keysDown = {engine::Key::M};
    s.screen = f < 90 ? engine::Screen{540, 960} : engine::Screen{600, 960};
    return s;
}

// Each call builds a fresh session, so two dumps can differ only through the seed and the input.
// The scene is fixed here, not taken from a replay's header, so the header a recording is given
// has to name the same one.
nlohmann::json Play(InputSource& input, uint64_t seed) {
    RunOptions so;
    so.engine.seed = seed;
    Session session(so);
    RunLoop loop(session, input);
    session.Start("SnakeDemo");
    loop.Run({});
    return engine::DumpState(session.GetEngine());
}

} // namespace

TEST(ReplayFormat, FramesReadBackBitForBit) {
    const FrameSample samples[] = {
        FrameSample{},
        [] {
            FrameSample s;
            s.dt = 0.1f / 3;
            s.input.pointerHeld = true;
            s.input.mouseX = -1e-7f;
            s.input.pointer = {0.1f, 1919.75f};
            s.input.keysDown = {engine::Key::R, engine::Key::M, engine::Key::Escape, engine::Key::Space,
                                engine::Key::Return};
            s.screen = {1080, 2400};
            s.event = engine::AppLifecycle::Background;
            return s;
        }(),
        [] {
            FrameSample s;
            s.dt = 0.0999999f;
            // The nearest float is 123456.7890625, so printing with too few digits would read back
            // as a different value.
            s.input.mouseX = 123456.789f;
            s.event = engine::AppLifecycle::Foreground;
            return s;
        }(),
        [] {
            FrameSample s;
            s.input.pointerCancelled = true;
            return s;
        }(),
        [] {
            FrameSample s;
            // Cancelled with the pointer held and cancelled without it are distinct states, and
            // the text has to keep them apart.
            s.input.pointerCancelled = true;
            s.input.pointerHeld = true;
            return s;
        }(),
    };
    for (const FrameSample& s : samples) {
        std::string line = FormatFrame(s);
        // A frame must stay on one line, since the reader counts lines to place its errors.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_TRUE(ParseFrame(line) == s) << line;
    }
    // The largest 64-bit unsigned value: parsing it as signed would overflow, and going through a
    // double would round it up to 2^64.
    ReplayHeader h{18446744073709551615ull, "SnakeDemo"};
    ReplayHeader back = ParseHeader(FormatHeader(h));
    EXPECT_EQ(back.seed, h.seed);
    EXPECT_EQ(back.scene, h.scene);
}

TEST(ReplayFormat, AMalformedFileNamesItsLineAndTheFault) {
    const TempFolder folder("bad-replay");
    const std::string header = FormatHeader({7, ""}) + "\n";
    const std::string good = FormatFrame(FrameSample{}) + "\n";
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const Case cases[] = {
        {"", 1, "empty"},
        {"snakedash-input 2 seed=1\n", 1, "version 2"},
        {"some other file\n" + good, 1, "not a snakedash input file"},
        {"snakedash-input 1 seed=x\n", 1, "seed"},
        {"snakedash-input 1 speed=3\n", 1, "unknown header field"},
        {header + good + good + "0.016 1 0 0 0 1080 1920 -\n", 4, "expected 9 fields"},
        {header + good + "0.016 2 0 0 0 1080 1920 - -\n", 3, "held"},
        {header + good + "0.016 c 0 0 0 1080 1920 - -\n", 3, "held"},
        {header + "0 0 0 0 0 1080 1920 - -\n", 2, "dt"},
        {header + "0.016 0 nan 0 0 1080 1920 - -\n", 2, "mouseX"},
        {header + "0.016 0 0 0 0 0 1920 - -\n", 2, "screen"},
        {header + good + "0.016 0 0 0 0 1080 1920 R,Q -\n", 3, "unknown key 'Q'"},
        {header + "0.016 0 0 0 0 1080 1920 - sleep\n", 2, "unknown event"},
        {header + good + "\n" + good, 3, "expected 9 fields"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string path = Write(folder, "bad-replay-" + std::to_string(i++) + ".txt", c.text);
        try {
            ReplayReader reader(path);
            ADD_FAILURE() << "read without complaint:\n" << c.text;
        } catch (const ReplayError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(path + ":" + std::to_string(c.line) + ": "), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
        }
    }
    EXPECT_THROW(ReplayReader(TempFile(folder, "no-such-replay.txt")), ReplayError);
}

// Wobble with a trip to the background: away from frame 60, back at 70, each sample in between a tenth of a
// second after the one before, as a window polled while away gives them.
FrameSample WobbleAway(uint64_t f) {
    FrameSample s = Wobble(f);
    if (f == 60) s.event = engine::AppLifecycle::Background;
    // Frame 60 keeps its normal time because the window was still in front before it; the ten
    // samples from 61 to 70 take the long one.
    if (f > 60 && f <= 70) s.dt = 0.1f;
    if (f == 70) s.event = engine::AppLifecycle::Foreground;
    return s;
}

TEST(Replay, ARecordedRunPlaysBackFrameForFrameToTheSameState) {
    const struct {
        const char* name;
        FrameSample (*script)(uint64_t);
    } cases[] = {{"steering", Wobble}, {"with a trip to the background", WobbleAway}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder("replay");
        std::string file = TempFile(folder, "wobble.replay");
        ScriptedInput player(150, c.script);
        nlohmann::json recorded;
        {
            // The inner scope destroys the recorder before the reader opens its file. The seed is
            // given twice, here for the header and below for the run, and the two must match
            // because playback takes its seed from the header.
            InputRecorder recorder(player, file, {42, "SnakeDemo"});
            recorded = Play(recorder, 42);
        }
        ReplayReader replay(file);
        EXPECT_EQ(replay.FrameCount(), 150u) << "paused samples are kept too";
        EXPECT_EQ(replay.Header().seed, 42u);
        EXPECT_EQ(replay.Header().scene, "SnakeDemo");
        EXPECT_EQ(Play(replay, replay.Header().seed), recorded);

        // The input mattered: the same frames without it end elsewhere.
        ScriptedInput idle(150, [&](uint64_t f) {
            FrameSample s = c.script(f);
            // Clears only the input, keeping frame times, screen sizes and lifecycle events, so a
            // different end state can come only from the pointer and keys. Without this check, a
            // game that ignored its input would pass the comparison above.
            s.input = {};
            return s;
        });
        EXPECT_NE(Play(idle, 42), recorded);
    }
}
