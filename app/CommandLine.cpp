/*
 * Turns the argument list into RunOptions, driven by two tables: one of switches that set a flag,
 * one of options whose next argument is checked and stored by a function. ParseCommandLine looks
 * each argument up in the first table, then the second, and stops at the first error. Combinations
 * are checked only after every argument has parsed. An empty error in the result means success;
 * options not given keep the defaults of RunOptions. The usage text is written by hand beside the
 * tables, so a new option needs an entry in both.
 */
#include "app/CommandLine.hpp"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/CharConv.hpp"
#include "engine/core/Excerpt.hpp"

namespace app {

namespace {

// Below a millisecond a frame moves nothing and a level never ends; above a tenth of a second the snake
// steps through gates and walls.
constexpr float kMinDt = 0.001f, kMaxDt = 0.1f;
// The sides of any phone or tablet screen, with room to spare.
constexpr int kMinScreenSide = 16, kMaxScreenSide = 8192;

template <class T> bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = engine::FromChars(s.data(), end, out);
    // Both tests are needed: a number followed by other text, such as "60fps", parses as 60 but
    // leaves p short of end, and is refused.
    return ec == std::errc() && p == end;
}

// "WxH" in whole pixels, each side within the range above.
bool ParseScreen(const std::string& s, engine::Screen& out) {
    const size_t x = s.find('x');
    int w = 0, h = 0;
    // The split is at the first x, so "1080x2340" gives 1080 and 2340, while "1080x2340x2" leaves
    // "2340x2" for the height and fails. npos must be tested first: npos + 1 wraps to 0, and the
    // height would be read from the whole string.
    if (x == std::string::npos || !ParseNumber(s.substr(0, x), w) || !ParseNumber(s.substr(x + 1), h))
        return false;
    auto fits = [](int side) { return side >= kMinScreenSide && side <= kMaxScreenSide; };
    if (!fits(w) || !fits(h)) return false;
    // Written only once both sides have passed, so a refused size leaves out untouched.
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

// An option without a value: it sets a flag.
struct Switch {
    std::string_view name;
    // A pointer to member, so the constant table can name the flag before any RunOptions exists.
    bool RunOptions::*flag;
};

constexpr Switch kSwitches[] = {{"--headless", &RunOptions::headless},
                                {"--autoplay", &RunOptions::autoplay},
                                {"--verbose", &RunOptions::verbose},
                                {"--help", &RunOptions::help},
                                {"-h", &RunOptions::help}};

// An option with a value: take stores it and says whether it was one; an error says what the option
// needs, whether its value is missing or no good.
struct ValueOption {
    std::string_view name;
    const char* needs;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    bool (*take)(const std::string& value, RunOptions& o);
};

// Any text but an empty one.
template <std::string RunOptions::*field> bool TakeText(const std::string& v, RunOptions& o) {
    // Clash reads an empty path as "option not given", so an empty value accepted here would slip
    // past its checks.
    if (v.empty()) return false;
    o.*field = v;
    return true;
}

// A whole number from least up.
template <class T, T least, auto field> bool TakeWhole(const std::string& v, RunOptions& o) {
    // Parsed into a local first, so a refused value never reaches the options. The bound itself is
    // allowed: with least 1, "1" passes and "0" does not.
    T n = 0;
    if (!ParseNumber(v, n) || n < least) return false;
    o.*field = n;
    return true;
}

// The ranges in the needs texts are typed out, not built from the constants: a change to the
// screen or dt limits has to be made here and in Usage as well.
constexpr ValueOption kValueOptions[] = {
    {"--data-dir", "a value", TakeText<&RunOptions::dataDir>},
    {"--sdk", "a value", TakeText<&RunOptions::sdkFile>},
    {"--scene", "a value", TakeText<&RunOptions::scene>},
    {"--record", "a value", TakeText<&RunOptions::recordFile>},
    {"--replay", "a value", TakeText<&RunOptions::replayFile>},
    {"--out", "a value", TakeText<&RunOptions::outDir>},
    {"--dump-state", "a value", TakeText<&RunOptions::dumpStateFile>},
    {"--content", "a value",
     [](const std::string& v, RunOptions& o) {
         if (v.empty()) return false;
         o.engine.contentDir = v;
         return true;
     }},
    {"--frames", "a whole number above 0", TakeWhole<uint64_t, 1, &RunOptions::frames>},
    {"--levels", "a whole number above 0", TakeWhole<int, 1, &RunOptions::levels>},
    {"--seed", "a whole number",
     [](const std::string& v, RunOptions& o) {
         uint64_t n = 0;
         if (!ParseNumber(v, n)) return false;
         o.engine.seed = n;
         // Zero is a valid seed, so the number alone cannot show whether one was given; this flag
         // does.
         o.seedGiven = true;
         return true;
     }},
    {"--screenshot-every", "a whole number above 0", TakeWhole<int, 1, &RunOptions::screenshotEvery>},
    {"--first-frame-fd", "a file descriptor, a whole number from 0",
     TakeWhole<int, 0, &RunOptions::firstFrameFd>},
    {"--screen", "a size WxH in pixels, each side from 16 to 8192 (e.g. 1080x2340)",
     [](const std::string& v, RunOptions& o) {
         engine::Screen screen;
         if (!ParseScreen(v, screen)) return false;
         o.screen = screen;
         return true;
     }},
    {"--dt", "seconds from 0.001 to 0.1 (a thousandth to a tenth of a second)",
     [](const std::string& v, RunOptions& o) {
         float s = 0;
         // Written as a negated range so that NaN is refused too: its comparisons are all false,
         // and a test for "below or above" would let it through.
         if (!ParseNumber(v, s) || !(s >= kMinDt && s <= kMaxDt)) return false;
         o.dt = s;
         return true;
     }},
};

// Names must match in full, so "--dt=0.05" finds nothing; the value has to be the next argument.
// The pointer returned is into the table itself.
template <class Option, size_t N> const Option* Find(const Option (&options)[N], std::string_view name) {
    for (const Option& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

// Options that cannot go together, or one without what it needs; "" when there is none.
std::string Clash(const RunOptions& o) {
    // Works on the finished options, so the order on the command line does not matter. Only the
    // first clash found is reported.
    if (!o.recordFile.empty() && !o.replayFile.empty()) return "--record and --replay cannot go together";
    if (o.screen && !o.replayFile.empty()) return "--screen and --replay cannot go together";
    if (o.screen && !o.headless) return "--screen needs --headless";
    if (o.screenshotEvery > 0 && o.outDir.empty()) return "--screenshot-every needs --out DIR";
    return "";
}

} // namespace

const char* Usage() {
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
    for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        if (const Switch* s = Find(kSwitches, a)) {
            r.options.*(s->flag) = true;
        } else if (const ValueOption* v = Find(kValueOptions, a)) {
            // The bounds test comes first, so ++i runs only when there is a value, and the loop
            // then steps past it. A missing and a refused value give the same message: "--frames
            // 0" yields "--frames needs a whole number above 0". A repeated option keeps its last
            // value.
            if (i + 1 >= args.size() || !v->take(args[++i], r.options)) r.error = a + " needs " + v->needs;
        } else {
            r.error = "unknown option " + engine::Excerpt(a);
        }
    }
    // Skipped after an error, which would otherwise be overwritten, and because the options are
    // then only partly filled.
    if (r.error.empty()) r.error = Clash(r.options);
    return r;
}

// Tries XDG_DATA_HOME, then HOME, and counts a variable set to nothing as unset; otherwise the
// path would start at the root folder. With HOME=/home/me the result is
// /home/me/.local/share/snakedash. The last resort is relative to the working directory. The path
// is only built here, not created.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/snakedash";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/snakedash";
    return "snakedash-data";
}

} // namespace app
