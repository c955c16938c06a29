#pragma once
// The executable's command line, parsed into RunOptions. Parse errors carry a message; the
// caller prints it with the usage and exits 2.
#include <string>
#include <vector>

#include "app/RunOptions.hpp"

namespace app {

struct ParseResult {
    RunOptions options;
    std::string error; // empty when the line was good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* Usage();
// The user's data folder: $XDG_DATA_HOME/snakedash, else ~/.local/share/snakedash.
std::string DefaultDataDir();

} // namespace app
