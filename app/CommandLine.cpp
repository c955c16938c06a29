/*
 * Walks the arguments once from left to right, filling the options and stopping at the first
 * error. Numbers go through one strict parser, and ranges are checked at the option that takes
 * them. Rules about pairs of options are checked after the walk, so the order on the line does not
 * matter. A repeated option overwrites its earlier value.
 */
#include "app/CommandLine.hpp"

#include <cmath>
#include <cstdlib>

#include "engine/core/CharConv.hpp"
#include "engine/core/Excerpt.hpp"

namespace app {

namespace {

// Below a millisecond a frame moves nothing and a level never ends; above a tenth of a second the snake
// steps through gates and walls.
constexpr float kMinDt = 0.001f, kMaxDt = 0.1f;
// The sides of any phone or tablet screen, with room to spare.
constexpr int kMinScreenSide = 16, kMaxScreenSide = 8192;

// The whole string must be the number. "12px" stops at the p, short of the end, and is refused, so
// a typing slip never passes as a shorter number.
template <class T> bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = engine::FromChars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// "WxH" in whole pixels, each side within the range above.
bool ParseScreen(const std::string& s, engine::Screen& out) {
    // "1080x1920" splits into 1080 and 1920. A second x stays in the height's text, where
    // ParseNumber refuses it. The npos test has to come first: npos + 1 wraps to 0, and a plain
    // "1080" would then be read as both sides.
    const size_t x = s.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !ParseNumber(s.substr(0, x), w) || !ParseNumber(s.substr(x + 1), h))
        return false;
    auto fits = [](int side) { return side >= kMinScreenSide && side <= kMaxScreenSide; };
    // The limits are checked on the integers before out is written, so a refused size leaves the
    // caller's screen as it was.
    if (!fits(w) || !fits(h)) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

} // namespace

const char* Usage() {
    // The limits of --dt are spelled out here and again in its error message, so a change to
    // kMinDt or kMaxDt needs both texts changed too.
    return "usage: snakedash [options]\n"
           "  --headless             no window; renders offscreen only for screenshots\n"
           "  --data-dir DIR         settings store, analytics log (default: the user's data folder)\n"
           "  --sdk FILE             behaviour of the service stand-ins (default: online, every ad fills)\n"
           "  --autoplay             the autopilot plays\n"
           "  --levels N             stop after N finished levels\n"
           "  --frames N             stop after N frames\n"
           "  --dt S                 fixed frame time, 0.001 to 0.1 seconds (headless default 1/60)\n"
           "  --seed N               seed of every random draw (a replay's own by default)\n"
           "  --record FILE          write the input of every frame\n"
           "  --replay FILE          play back recorded input with its frame times (and seed and scene,\n"
           "                         unless given)\n"
           "  --screenshot-every N   write a PNG every N frames (with --out)\n"
           "  --out DIR              folder for screenshots\n"
           "  --screen WxH           headless, the screen size in pixels the game, the autopilot and the\n"
           "                         screenshots have (default 1080x1920, screenshots 540x960)\n"
           "  --dump-state FILE      write the scenes' state as JSON at exit\n"
           "  --scene NAME           start in that scene instead of the splash\n"
           "  --content DIR          content folder (default: the installed content)\n"
           "  --verbose              also print the debug lines (each haptic played)\n"
           "  --first-frame-fd N     write the line \"first frame\" to file descriptor N once the first\n"
           "                         frame is drawn and shown (for a launcher or a benchmark)\n"
           "  --help                 this text\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    RunOptions& o = r.options;
    // Returns a copy of r, so the options read before the error travel with the message. A caller
    // must look at error first.
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so that the loop does not read the value as
        // an option. The reference a still names the option itself afterwards, which the
        // comparisons and messages below rely on. At the end of the line it returns false and
        // leaves i alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later on the line still gives an error
            // instead of the help.
            o.help = true;
        } else if (a == "--data-dir" || a == "--sdk" || a == "--scene" || a == "--record" ||
                   a == "--replay" || a == "--out" || a == "--dump-state" || a == "--content") {
            // An empty value is refused because the checks after the loop read an empty string as
            // an option not given.
            if (!value(v) || v.empty()) return fail(a + " needs a value");
            if (a == "--data-dir")
                o.dataDir = v;
            else if (a == "--sdk")
                o.sdkFile = v;
            else if (a == "--scene")
                o.scene = v;
            else if (a == "--record")
                o.recordFile = v;
            else if (a == "--replay")
                o.replayFile = v;
            else if (a == "--out")
                o.outDir = v;
            else if (a == "--dump-state")
                o.dumpStateFile = v;
            else
                o.engine.contentDir = v;
        } else if (a == "--frames") {
            uint64_t n = 0;
            if (!value(v) || !ParseNumber(v, n) || n == 0)
                return fail("--frames needs a whole number above 0");
            o.frames = n;
        } else if (a == "--levels") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n <= 0)
                return fail("--levels needs a whole number above 0");
            o.levels = n;
        } else if (a == "--seed") {
            uint64_t n = 0;
            // Zero is a valid seed, so no number can stand for "none"; seedGiven records that the
            // user chose one.
            if (!value(v) || !ParseNumber(v, n)) return fail("--seed needs a whole number");
            o.engine.seed = n;
            o.seedGiven = true;
        } else if (a == "--screenshot-every") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n <= 0)
                return fail("--screenshot-every needs a whole number above 0");
            o.screenshotEvery = n;
        } else if (a == "--first-frame-fd") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0)
                return fail("--first-frame-fd needs a file descriptor, a whole number from 0");
            o.firstFrameFd = n;
        } else if (a == "--screen") {
            engine::Screen screen;
            if (!value(v) || !ParseScreen(v, screen))
                return fail(
                    "--screen needs a size WxH in pixels, each side from 16 to 8192 (e.g. 1080x2340)");
            o.screen = screen;
        } else if (a == "--dt") {
            float s = 0;
            // Written as a negated range so that NaN is refused too: both comparisons are false
            // for it, whereas testing s < kMinDt || s > kMaxDt would let it through.
            if (!value(v) || !ParseNumber(v, s) || !(s >= kMinDt && s <= kMaxDt))
                return fail("--dt needs seconds from 0.001 to 0.1 (a thousandth to a tenth of a second)");
            o.dt = s;
        } else {
            return fail("unknown option " + engine::Excerpt(a));
        }
    }
    // These run once all options are known: "--screen 540x960 --headless" is as good as the
    // reverse.
    if (!o.recordFile.empty() && !o.replayFile.empty())
        return fail("--record and --replay cannot go together");
    if (o.screen && !o.replayFile.empty()) return fail("--screen and --replay cannot go together");
    if (o.screen && !o.headless) return fail("--screen needs --headless");
    if (o.screenshotEvery > 0 && o.outDir.empty()) return fail("--screenshot-every needs --out DIR");
    return r;
}

std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the folder would become
    // "/snakedash" at the root of the file system.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/snakedash";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/snakedash";
    // With neither variable set the folder is relative, so it depends on the directory the program
    // is started in.
    return "snakedash-data";
}

} // namespace app
