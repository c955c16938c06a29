#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

struct Result {
    int status;
    std::string output; // stdout and stderr together
};

Result RunGame(const std::string& args) {
    std::string cmd = std::string(SNAKEDASH_EXE) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string TempDir(const std::string& name) {
    auto dir = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace

TEST(Executable, RunsTheDemoSceneHeadlessAndPrintsItsLog) {
    std::string data = TempDir("exe-demo");
    Result r = RunGame("--headless --scene Demo --frames 60 --data-dir " + data);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("snakedash demo scene running"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data + "/settings.db"));
}

TEST(Executable, MalformedSceneExitsTwoNamingFileAndPlace) {
    std::string content = TempDir("exe-bad-content");
    std::filesystem::create_directories(content + "/scenes");
    std::ofstream(content + "/build.json") << R"(["Broken"])";
    std::ofstream(content + "/scenes/Broken.json") << "{\"objects\": [\n  {\"name\": 3}\n]}";
    Result r =
        RunGame("--headless --frames 5 --content " + content + " --data-dir " + TempDir("exe-bad-data"));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(content + "/scenes/Broken.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/objects/0/name"), std::string::npos) << r.output;
}

TEST(Executable, BadOptionsExitTwoWithTheUsage) {
    for (const char* args :
         {"--bogus", "--frames", "--frames -3", "--dt zero", "--seed x1", "--screenshot-every 5"}) {
        Result r = RunGame(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: snakedash"), std::string::npos) << args;
    }
}
