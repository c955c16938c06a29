#pragma once
// The text file of a recorded run. The first line is the header:
//   snakedash-input 1 seed=N [scene=NAME]
// then one line per frame, nine fields apart by single spaces:
//   DT HELD MOUSEX POINTERX POINTERY SCREENW SCREENH KEYS EVENT
// DT the frame time in seconds; HELD 0 or 1; MOUSEX the axis "Mouse X"; the
// pointer and the screen in screen pixels; KEYS "-" or keys that went down,
// joined by commas (R, M, Escape, Space, Return); EVENT "-", "background" or
// "foreground". Numbers are written so that they read back bit for bit.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/InputSource.hpp"

namespace app {

inline constexpr std::string_view kReplayMagic = "snakedash-input";
inline constexpr int kReplayVersion = 1;

struct ReplayHeader {
    uint64_t seed = 0;
    std::string scene; // empty: the build list's first scene
};

// A line that is not what the format says; the message says what is wrong with it.
struct ReplayLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string FormatHeader(const ReplayHeader& header);
ReplayHeader ParseHeader(std::string_view line);
std::string FormatFrame(const FrameSample& sample);
FrameSample ParseFrame(std::string_view line);

} // namespace app
