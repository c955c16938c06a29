#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A phone or browser build swaps the stand-ins for its own services without
// touching the game, so no game file may reach past the contracts.
TEST(SdkContracts, GameCodeIncludesOnlyTheContractsAndNamesNoStandIn) {
    const fs::path game = fs::path(SNAKEDASH_CONTENT_DIR).parent_path() / "game";
    // A contract is a header directly in sdk/; the behaviour file is the stand-ins' own.
    const std::regex include(R"re(^\s*#\s*include\s*"sdk/([^"]*)")re");
    const std::regex standIn(R"(\bDesktop[A-Z]\w*)");
    std::vector<std::string> faults;
    int contractIncludes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".hpp" && path.extension() != ".cpp") continue;
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where =
                fs::relative(path, game.parent_path()).string() + ":" + std::to_string(number) + ": " + line;
            std::smatch m;
            bool fault = std::regex_search(line, standIn);
            if (std::regex_search(line, m, include)) {
                const std::string header = m[1];
                if (header.find('/') != std::string::npos)
                    fault = true;
                else
                    ++contractIncludes;
            }
            if (fault) faults.push_back(where);
        }
    }
    EXPECT_GT(contractIncludes, 0) << "no game file read from " << game;
    EXPECT_EQ(faults, std::vector<std::string>{});
}

} // namespace
