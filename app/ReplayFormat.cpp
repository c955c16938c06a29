/*
 * Turns replay headers and frame samples into lines of text and back. The Parse functions split a
 * line at its spaces and throw ReplayLineError at the first field that does not fit, so a caller
 * gets a complete value or none. The field order written by FormatFrame must match the indices
 * read in ParseFrame.
 */
#include "app/ReplayFormat.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/CharConv.hpp"
#include "engine/core/Excerpt.hpp"

namespace app {

namespace {

// Used for both writing and reading: a key not listed is left out of the written line, and a
// changed name makes files that hold the old one unreadable.
constexpr std::pair<engine::Key, std::string_view> kKeys[] = {{engine::Key::R, "R"},
                                                              {engine::Key::M, "M"},
                                                              {engine::Key::Escape, "Escape"},
                                                              {engine::Key::Space, "Space"},
                                                              {engine::Key::Return, "Return"}};

// A field of the file quoted in an error; a bad line may be megabytes long.
std::string Quoted(std::string_view field) {
    return "'" + engine::Excerpt(field) + "'";
}

// Keeps empty pieces: "R,,M" gives "R", "" and "M", and an empty string gives one empty piece. The
// views point into the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view s, char by) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // The end of the string counts as a separator, so the last piece is pushed too; testing the
    // size first keeps s[i] in range.
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == by) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

std::string Float(float v) {
    char buf[32];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

float ReadFloat(std::string_view field, const char* what) {
    float v = 0;
    auto [end, ec] = engine::FromChars(field.data(), field.data() + field.size(), v);
    // The whole field must be used up, so "1.5x" is refused. NaN has to be stopped here: every
    // ordering comparison with it is false, so it would pass the range checks in ParseFrame.
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v))
        throw ReplayLineError(std::string(what) + " is not a number: " + Quoted(field));
    return v;
}

} // namespace

std::string FormatHeader(const ReplayHeader& header) {
    std::string s = std::string(kReplayMagic) + " " + std::to_string(kReplayVersion) +
                    " seed=" + std::to_string(header.seed);
    // Left out when empty, because ParseHeader refuses a scene field without a value.
    if (!header.scene.empty()) s += " scene=" + header.scene;
    return s;
}

ReplayHeader ParseHeader(std::string_view line) {
    std::vector<std::string_view> f = Split(line, ' ');
    // The size is tested first because a line without a space has no f[1].
    if (f.size() < 2 || f[0] != kReplayMagic)
        throw ReplayLineError("not a snakedash input file (the first line must begin with '" +
                              std::string(kReplayMagic) + " " + std::to_string(kReplayVersion) + "')");
    if (f[1] != std::to_string(kReplayVersion))
        throw ReplayLineError("version " + engine::Excerpt(f[1]) +
                              " is not known; this build reads version " + std::to_string(kReplayVersion));
    ReplayHeader h;
    for (size_t i = 2; i < f.size(); ++i) {
        std::string_view kv = f[i];
        size_t eq = kv.find('=');
        // Without an '=' the whole word becomes the key and the value is empty: a bare "seed" is
        // then reported as no number, a bare "scene" as an unknown field. When a field is
        // repeated, the last one wins.
        std::string_view key = kv.substr(0, eq),
                         value = eq == std::string_view::npos ? "" : kv.substr(eq + 1);
        if (key == "seed") {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), h.seed);
            // A number past 64 bits or with a minus sign sets ec, and "12x" leaves end short of
            // the value's end; all are refused.
            if (ec != std::errc() || end != value.data() + value.size() || value.empty())
                throw ReplayLineError("seed is not a whole number: " + Quoted(value));
        } else if (key == "scene" && !value.empty()) {
            h.scene = std::string(value);
        } else {
            throw ReplayLineError("unknown header field " + Quoted(kv));
        }
    }
    return h;
}

std::string FormatFrame(const FrameSample& s) {
    std::string keys;
    for (engine::Key k : s.input.keysDown)
        for (auto [key, name] : kKeys)
            if (key == k) keys.append(keys.empty() ? "" : ",").append(name);
    const char* event = s.event == engine::AppLifecycle::Background   ? "background"
                        : s.event == engine::AppLifecycle::Foreground ? "foreground"
                                                                      : "-";
    // A cancelled press is marked before the held flag, so files without one read as before.
    const std::string held =
        std::string(s.input.pointerCancelled ? "c" : "") + (s.input.pointerHeld ? "1" : "0");
    // The "-" must stand for an empty key list: ParseFrame would take an empty field for a key
    // without a name and refuse it.
    return Float(s.dt) + " " + held + " " + Float(s.input.mouseX) + " " + Float(s.input.pointer.x) + " " +
           Float(s.input.pointer.y) + " " + Float(s.screen.width) + " " + Float(s.screen.height) + " " +
           (keys.empty() ? "-" : keys) + " " + event;
}

FrameSample ParseFrame(std::string_view line) {
    std::vector<std::string_view> f = Split(line, ' ');
    // The exact count is what makes f[0] to f[8] valid below; a doubled space adds an empty field
    // and fails here.
    if (f.size() != 9)
        throw ReplayLineError(
            "expected 9 fields (dt held mouseX pointerX pointerY screenW screenH keys event), found " +
            std::to_string(f.size()));
    FrameSample s;
    s.dt = ReadFloat(f[0], "dt");
    if (s.dt <= 0 || s.dt > 1) throw ReplayLineError("dt must be above 0 and at most 1 second");
    std::string_view held = f[1];
    s.input.pointerCancelled = held.starts_with('c');
    // "c1" is a cancelled press with a new one held in the same frame, "c0" a cancelled press
    // alone. A bare "c" leaves nothing and is refused.
    if (s.input.pointerCancelled) held.remove_prefix(1);
    if (held != "0" && held != "1")
        throw ReplayLineError("held must be 0 or 1, after a c when the press was cancelled, not " +
                              Quoted(f[1]));
    s.input.pointerHeld = held == "1";
    s.input.mouseX = ReadFloat(f[2], "mouseX");
    s.input.pointer = {ReadFloat(f[3], "pointerX"), ReadFloat(f[4], "pointerY")};
    s.screen.width = ReadFloat(f[5], "screenW");
    s.screen.height = ReadFloat(f[6], "screenH");
    if (s.screen.width <= 0 || s.screen.height <= 0)
        throw ReplayLineError("the screen must have a size above 0");
    // Keys keep their order in the line, and a repeated name is pushed again. A trailing comma, as
    // in "R,", gives an empty name, which is refused as unknown.
    if (f[7] != "-")
        for (std::string_view name : Split(f[7], ',')) {
            bool found = false;
            for (auto [key, keyName] : kKeys)
                if (keyName == name) {
                    s.input.keysDown.push_back(key);
                    found = true;
                }
            if (!found) throw ReplayLineError("unknown key " + Quoted(name));
        }
    if (f[8] == "background")
        s.event = engine::AppLifecycle::Background;
    else if (f[8] == "foreground")
        s.event = engine::AppLifecycle::Foreground;
    else if (f[8] != "-")
        throw ReplayLineError("unknown event " + Quoted(f[8]));
    return s;
}

} // namespace app
