// Bad input given to the built executable: each gives its clear error, and what
// the player had (the settings file, the remote records) is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>

#include "engine/core/Log.hpp"
#include "engine/store/SettingsStore.hpp"
#include "tests/TempFolder.hpp"
#include "tests/app/RunCommand.hpp"

namespace {

namespace fs = std::filesystem;

// What one run leaves to judge: the status RunCommand returned, and the two output streams kept
// apart, because the tests look for errors in err and for ordinary messages in out.
struct Result {
    int status;
    std::string out, err;
};

using testing_support::ReadFile;
using testing_support::TempFolder;

// Runs the game once and waits for it. The args go into a shell command as they are, so one string
// can carry several options, and the paths in it must hold no blanks. The folder dir must already
// exist, since the redirection creates stderr.txt there; each further run in the same dir
// overwrites that file.
Result RunGame(const std::string& args, const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    // A run held by what it reads (a FIFO) is stopped, and fails.
    std::string cmd = "timeout -s KILL 60 " + std::string(SNAKEDASH_EXE) + " " + args + " 2>" + err.string();
    Result r{-1, {}, {}};
    r.status = testing_support::RunCommand(cmd, r.out);
    r.err = ReadFile(err);
    return r;
}

// A settings file holding Money = 1234, as an earlier session left it.
void StoreMoney(const fs::path& data) {
    engine::Log log;
    log.SetEcho(false);
    engine::SettingsStore store;
    // ASSERT_TRUE leaves just this helper, not the calling test, and it compiles here because the
    // helper returns void. After a failed open the test is marked as failed but runs on.
    ASSERT_TRUE(store.Open(data, log));
    store.SetInt("Money", 1234);
    // The store is closed before the caller starts the game on the same folder, so the two do not
    // have the file open together.
    store.Close();
}

// Reads the value back after a run. The fallback of -1 differs from the stored 1234, so a settings
// file that was replaced by a fresh one cannot pass for one that was kept.
int StoredMoney(const fs::path& data) {
    engine::Log log;
    log.SetEcho(false);
    engine::SettingsStore store;
    store.Open(data, log);
    return store.GetInt("Money", -1);
}

// Lists what was set aside in the data folder, which must exist or the iterator throws. Calling
// rfind with position 0 tests for a prefix, so a plain settings.db or the stderr.txt of a run does
// not count.
std::vector<fs::path> Damaged(const fs::path& data) {
    std::vector<fs::path> found;
    for (const auto& f : fs::directory_iterator(data))
        if (f.path().filename().string().rfind("settings.db.damaged-", 0) == 0) found.push_back(f.path());
    return found;
}

TEST(BadInput, ADamagedSettingsFileIsKeptBesideAndTheGameStartsFromDefaults) {
    // The seed is fixed, so each run of the test writes the same noise and a failure can be
    // repeated.
    std::mt19937 random(10);
    // The generator is captured by reference, so the second call goes on where the first stopped
    // and the two cases get different bytes.
    auto bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(random());
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The length 16 is given because the header text is 15 characters and a zero byte, which a
    // plain C string would drop. With the 8176 bytes of noise the second file comes to 8192 bytes.
    const Case cases[] = {
        {"random", bytes(4096)},
        // A database header over a body of noise.
        {"corrupt", std::string("SQLite format 3\0", 16) + bytes(8176)},
    };
    for (const Case& c : cases) {
        const TempFolder folder(std::string("bad-input-settings-") + c.name);
        const fs::path data = folder.Path();
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the game starts. Binary mode keeps them unchanged for the comparison further
        // down.
        std::ofstream(data / "settings.db", std::ios::binary) << c.bytes;
        Result r = RunGame("--headless --scene Demo --frames 5 --data-dir " + data.string(), data);
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("Settings file " + (data / "settings.db").string() + " is damaged"),
                  std::string::npos)
            << c.name << "\n"
            << r.err;
        const auto kept = Damaged(data);
        // This has to be an ASSERT, because the lines below read kept[0]. It also catches a file
        // that was set aside twice.
        ASSERT_EQ(kept.size(), 1u) << c.name;
        EXPECT_NE(r.err.find("moved it to " + kept[0].string()), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(kept[0]), c.bytes) << c.name << ": the damaged file is kept as it was";
        // A new database now stands in the old place. This tells most in the random case; the
        // corrupt file began with the same 16 bytes, so there the proof is the file found under
        // its new name.
        EXPECT_EQ(ReadFile(data / "settings.db").substr(0, 16), std::string("SQLite format 3\0", 16))
            << c.name;
    }
}

TEST(BadInput, AMalformedSdkFileExitsTwoNamingFileAndPlaceAndLeavesTheSettings) {
    struct Case {
        const char* name;
        const char* text;
        const char* place;
    };
    // The places can be counted in the text. In notjson the second line has two blanks, "ads" in
    // columns 3 to 7, the colon in 8, a blank, the brace in 10 and the stray comma in 11. In
    // hugenumber the value starts at column 13, and 1e999 is beyond what a double can hold, about
    // 1.8e308.
    const Case cases[] = {
        {"notjson", "{\n  \"ads\": {,}\n}", ": line 2, column 11: not valid JSON"},
        {"badvalue", R"({"ads": {"rewarded": {"latency": -1}}})", ": /ads/rewarded/latency: "},
        {"unknown", R"({"network": true, "netwrok": false})", ": /netwrok: unknown member"},
        {"hugenumber", R"({"network": 1e999})", ": line 1, column 13: a number is too large"},
    };
    for (const Case& c : cases) {
        const TempFolder folder(std::string("bad-input-sdk-") + c.name);
        const fs::path dir = folder.Path(), data = dir / "data";
        StoreMoney(data);
        const fs::path sdk = dir / "behaviour.json";
        std::ofstream(sdk) << c.text;
        Result r = RunGame(
            "--headless --scene Demo --frames 5 --sdk " + sdk.string() + " --data-dir " + data.string(), dir);
        EXPECT_EQ(r.status, 2) << c.name << "\n" << r.err;
        // Path and place are searched for as one string, so the place must follow the file name
        // directly.
        EXPECT_NE(r.err.find(sdk.string() + c.place), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(StoredMoney(data), 1234) << c.name;
        // The settings must not only still hold the money but also not have been set aside as
        // damaged on the way.
        EXPECT_TRUE(Damaged(data).empty()) << c.name;
    }
}

TEST(BadInput, AMissingContentFileExitsTwoNamingIt) {
    const TempFolder folder("bad-input-missing");
    const fs::path dir = folder.Path(), empty = dir / "empty", ghost = dir / "ghost", data = dir / "data";
    fs::create_directories(empty);
    fs::create_directories(ghost / "scenes");
    // The build file lists scene names, and each name leads to scenes/<name>.json. This folder has
    // no templates at all, so the reference to Ghost cannot be met.
    std::ofstream(ghost / "build.json") << R"(["Lonely"])";
    std::ofstream(ghost / "scenes" / "Lonely.json") << R"({"objects": [{"template": "Ghost"}]})";
    // A name longer than any file name can be.
    const fs::path longName = dir / "long-name";
    // Linux file systems commonly stop at 255 bytes for a name, so one of 300 makes the lookup
    // itself fail, which is a different failure from a file that is merely absent.
    fs::create_directories(longName / "scenes");
    std::ofstream(longName / "build.json") << R"(["Lonely"])";
    std::ofstream(longName / "scenes" / "Lonely.json")
        << R"({"objects": [{"template": ")" << std::string(300, 'x') << "\"}]}";
    StoreMoney(data);
    struct Case {
        std::string args;
        std::string expected;
    };
    // The first case runs on the game's usual content, so its expected text starts at /scenes/
    // without a folder. The last two run the same content twice to check two parts of one error:
    // where it is, and why the name is refused.
    const Case cases[] = {
        {"--scene NoSuchScene", "/scenes/NoSuchScene.json: cannot open the file"},
        {"--content " + empty.string(), (empty / "build.json").string() + ": cannot open the file"},
        {"--content " + ghost.string(),
         (ghost / "scenes" / "Lonely.json").string() + ": /objects/0/template: no template named \"Ghost\""},
        {"--content " + longName.string(), (longName / "scenes" / "Lonely.json").string() +
                                               ": /objects/0/template: no template named \"xxxxxxxx"},
        {"--content " + longName.string(), "not a valid template name"},
    };
    // The money is stored once for all cases, so a case that loses it makes the later ones fail
    // too; look at the first failure.
    for (const Case& c : cases) {
        Result r = RunGame("--headless --frames 5 --data-dir " + data.string() + " " + c.args, dir);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(StoredMoney(data), 1234) << c.args;
    }
}

TEST(BadInput, ARemoteDocumentThatIsNotJsonIsNamedAndTheAuthoredUnitsStay) {
    const TempFolder folder("bad-input-remote");
    const fs::path dir = folder.Path();
    const fs::path sdk = fs::path(SNAKEDASH_CONTENT_DIR) / "sdk" / "bad-remote.json";
    Result r = RunGame("--headless --scene Launch --frames 60 --sdk " + sdk.string() + " --dump-state " +
                           (dir / "state.json").string() + " --data-dir " + (dir / "data").string(),
                       dir);
    // A bad remote document is no reason to stop: the run ends with 0, where a malformed behaviour
    // file ends with 2.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Remote value all_Id_data is not a valid document; the previous record stays."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Remote value all_Bool_data is missing or empty; the previous record stays."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("Remote data loaded and ready for use."), std::string::npos) << "the fetch ran\n"
                                                                                      << r.out;
    // The units authored in the scene survive the bad document.
    const std::string state = ReadFile(dir / "state.json");
    EXPECT_NE(state.find("snakedash/rewarded-interstitial"), std::string::npos);
}

TEST(BadInput, ARemoteUnitDocumentMissingAMemberIsRefusedWholeNamingItFromTheSplash) {
    const TempFolder folder("bad-input-units");
    const fs::path dir = folder.Path();
    // The value of all_Id_data is a JSON document inside a JSON string. In a raw literal the
    // backslashes reach the file, where they escape the inner quotes. The inner document is valid
    // JSON with one member, so it gets past parsing and is refused for what it lacks.
    std::ofstream(dir / "sdk.json")
        << R"({"remoteConfig": {"values": {"all_Id_data": "{\"BannerAdId\": \"remote/banner\"}",)"
           R"( "all_Bool_data": "{}"}}})";
    // Without --scene the run begins where the game normally does, and 120 frames leave time for
    // both fetches counted below.
    Result r = RunGame("--headless --frames 120 --sdk " + (dir / "sdk.json").string() + " --dump-state " +
                           (dir / "state.json").string() + " --data-dir " + (dir / "data").string(),
                       dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string line =
        "Remote value all_Id_data is refused: member BigBannerId is missing; the previous record stays.";
    // One line for each of the two fetches, nothing else about the document.
    size_t lines = 0;
    for (size_t at = r.err.find(line); at != std::string::npos; at = r.err.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << r.err;
    const std::string state = ReadFile(dir / "state.json");
    EXPECT_NE(state.find("snakedash/interstitial"), std::string::npos) << state;
    // BannerAdId was present and readable, so a merge that went member by member would have let
    // remote/banner into the state before it met the missing one.
    EXPECT_EQ(state.find("remote/banner"), std::string::npos) << "nothing of the document is merged";
}

TEST(BadInput, ContentThatWouldExhaustTheStackOrTheMemoryExitsTwoNamingFileAndPlace) {
    // Each case writes a content folder whose one scene holds templates/<first>.json; make(i) gives the
    // text of template i's file.
    struct Case {
        const char* name;
        int templates;
        std::function<std::string(int)> make;
        const char* first;
        std::string expected; // after the content folder
    };
    // Builds the text of a chain: file i refers to i + 1, and the last file is an empty object.
    // With a count of 10000, T0 names T1 and T9999 is "{}". The returned lambda copies count and
    // link, since it is called long after chain has returned.
    const auto chain = [](int count, std::function<std::string(int)> link) {
        return [=](int i) { return i + 1 < count ? link(i + 1) : std::string("{}"); };
    };
    // In both chains T32 would sit inside T0 to T31, which makes 32 others, so the error is placed
    // in T31, the file that refers to it. The second chain nests through a component's field
    // instead of children, and the same limit has to hold there.
    const Case cases[] = {
        {"a chain of 10,000 templates, each a child of the one before", 10000,
         chain(10000,
               [](int next) { return R"({"children": [{"template": "T)" + std::to_string(next) + "\"}]}"; }),
         "T0", "/templates/T31.json: /children/0/template: template \"T32\" would be built inside 32 others"},
        {"a chain of 10,000 templates, each the segment of the one before", 10000,
         chain(10000,
               [](int next) {
                   return R"({"components": [{"type": "SnakeController", "segmentPrefab": "T)" +
                          std::to_string(next) + "\"}]}";
               }),
         "T0",
         "/templates/T31.json: /components/0/segmentPrefab: template \"T32\" would be built inside 32 "
         "others"},
        {"templates doubling 24 times", 25,
         [](int i) {
             // T24 is a single object, and each template above it is one object plus two copies of
             // the next, so Tk builds 2^(25-k) - 1 objects. T9 gives 65535, within the limit; T8
             // reaches 65536 with its first child and 131071 with its second, hence /children/1.
             // The nesting is only 25 deep, so the depth limit does not step in first.
             if (i == 24) return std::string("{}");
             const std::string inner = "T" + std::to_string(i + 1);
             return R"({"children": [{"template": ")" + inner + R"("}, {"template": ")" + inner + "\"}]}";
         },
         "T0", "/templates/T8.json: /children/1: this file would build more than 100000 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder("bad-input-templates");
        const fs::path dir = folder.Path(), content = dir / "content", data = dir / "data";
        fs::create_directories(content / "scenes");
        fs::create_directories(content / "templates");
        std::ofstream(content / "build.json") << R"(["Deep"])";
        std::ofstream(content / "scenes" / "Deep.json")
            << R"({"objects": [{"template": ")" << c.first << "\"}]}";
        for (int i = 0; i < c.templates; ++i) {
            std::string name = "T";
            name += std::to_string(i) + ".json";
            // Each stream is a temporary that closes at once, so writing 10,000 files does not
            // hold 10,000 open.
            std::ofstream(content / "templates" / name) << c.make(i);
        }
        StoreMoney(data);

        Result r = RunGame(
            "--headless --frames 5 --content " + content.string() + " --data-dir " + data.string(), dir);
        // Status 2 tells a refusal from a crash or from a run killed by the time limit in RunGame.
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(content.string() + c.expected), std::string::npos) << r.err;
        EXPECT_EQ(StoredMoney(data), 1234);
    }
}

TEST(BadInput, OptionsAndFilesOutOfTheirRangeExitTwoSayingWhatIsWrongInShort) {
    const TempFolder folder("bad-input-edges");
    const fs::path dir = folder.Path(), data = dir / "data", empty = dir / "a-folder";
    fs::create_directories(empty);
    StoreMoney(data);
    const std::string huge(5u << 20, 'x'); // a bad field of 5 MB
    const fs::path bigSdk = dir / "big.json";
    // The file is created empty first, because resize_file works on an existing file. 100 << 20 is
    // the 104857600 bytes that the expected message quotes.
    std::ofstream(bigSdk).close();
    fs::resize_file(bigSdk, 100u << 20); // 100 MB of nothing, on no disk space
    // Within the size a behaviour file may have.
    std::ofstream(dir / "huge-key.json") << "{\"" << huge.substr(0, 500000) << "\": true}";
    // The header line is valid, so reading gets to the second line, whose first field is the 5 MB
    // of x; hence the ":2:" in the expected error.
    std::ofstream(dir / "huge-field.txt") << "snakedash-input 1 seed=0\n"
                                          << huge << " 0 0 0 0 1080 1920 - -\n";
    fs::create_directories(dir / "content" / "scenes");
    std::ofstream(dir / "content" / "build.json") << R"(["Huge"])";
    std::ofstream(dir / "content" / "scenes" / "Huge.json")
        << R"({"objects": [{"components": [{"type": ")" << huge << "\"}]}]}";
    // Files that never end, or that block whoever opens them, and a folder where a scene should be.
    const fs::path fifo = dir / "fifo";
    // Opening a FIFO to read waits until someone opens it to write, and nobody does here. The game
    // therefore has to learn the kind of file before a plain open, or the run hangs until it is
    // killed.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Each name serves as content folder and as its one scene, so the three differ just in what
    // stands at scenes/<name>.json.
    for (const char* odd : {"Zero", "Blocking", "Folder"}) {
        fs::create_directories(dir / odd / "scenes");
        std::ofstream(dir / odd / "build.json") << "[\"" << odd << "\"]";
    }
    // A link, so the kind that counts is that of its target: the error must speak of a device.
    fs::create_symlink("/dev/zero", dir / "Zero" / "scenes" / "Zero.json");
    ASSERT_EQ(mkfifo((dir / "Blocking" / "scenes" / "Blocking.json").c_str(), 0644), 0);
    fs::create_directories(dir / "Folder" / "scenes" / "Folder.json");
    struct Case {
        std::string args;
        std::string expected;
    };
    // The nan case matters because every ordering comparison with nan is false, so a test for "too
    // small or too large" alone would let it in. The 100,000 y's stay below the 131,072 bytes
    // Linux allows in one argument, so they do reach the game. In the last case the replay file is
    // itself bad, so the expected text also shows that the clash of options is reported first.
    const Case cases[] = {
        // Frame times at which no level can end, or the snake steps through walls.
        {"--dt 0.25", "--dt needs seconds from 0.001 to 0.1"},
        {"--dt 1", "--dt needs seconds from 0.001 to 0.1"},
        {"--dt 0.0009", "--dt needs seconds from 0.001 to 0.1"},
        {"--dt nan", "--dt needs seconds from 0.001 to 0.1"},
        {"--replay " + empty.string(), empty.string() + ": is a folder, not a replay file"},
        {"--sdk " + empty.string(), empty.string() + ": is a folder, not a behaviour file"},
        {"--sdk " + bigSdk.string(),
         bigSdk.string() + ": is 104857600 bytes; a behaviour file is at most 1048576 bytes"},
        {"--sdk " + (dir / "huge-key.json").string(), (dir / "huge-key.json").string() + ": /xxxxxxxx"},
        {"--sdk /dev/zero", "/dev/zero: is a device, not a behaviour file"},
        {"--replay /dev/zero", "/dev/zero: is a device, not a replay file"},
        {"--sdk " + fifo.string(), fifo.string() + ": is a FIFO, not a behaviour file"},
        {"--replay " + fifo.string(), fifo.string() + ": is a FIFO, not a replay file"},
        {"--content " + (dir / "Zero").string(), "Zero.json: is a device, not a content file"},
        {"--content " + (dir / "Blocking").string(), "Blocking.json: is a FIFO, not a content file"},
        {"--content " + (dir / "Folder").string(), "Folder.json: is a folder, not a content file"},
        {"--replay " + (dir / "huge-field.txt").string(), "huge-field.txt:2: dt is not a number: 'xxxxxxxx"},
        {"--content " + (dir / "content").string(),
         "Huge.json: /objects/0/components/0/type: unknown component type \"xxxx"},
        {"--" + std::string(100000, 'y'), "unknown option --yyyyyyy"},
        // A screen the offscreen surface cannot have, or that is no size at all.
        {"--screen 1080", "--screen needs a size WxH"},
        {"--screen 1080x", "--screen needs a size WxH"},
        {"--screen x1920", "--screen needs a size WxH"},
        {"--screen 0x1920", "--screen needs a size WxH"},
        {"--screen 1080x99999", "--screen needs a size WxH"},
        {"--screen -1080x1920", "--screen needs a size WxH"},
        {"--screen 1080x1920x3", "--screen needs a size WxH"},
        {"--screen", "--screen needs a size WxH"},
        // A replay brings its own screen.
        {"--screen 1080x2340 --replay " + (dir / "huge-field.txt").string(),
         "--screen and --replay cannot go together"},
    };
    for (const Case& c : cases) {
        // Some arguments are 100,000 characters long, so the trace and the messages below are cut
        // to keep a failure readable.
        SCOPED_TRACE(c.args.substr(0, 60));
        // The case's arguments come last, so that a bare --screen really has nothing after it to
        // take as its value.
        Result r = RunGame("--headless --frames 5 --data-dir " + data.string() + " " + c.args, dir);
        EXPECT_EQ(r.status, 2) << r.err.substr(0, 2000);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err.substr(0, 2000);
        // Each error is one short line, whatever the size of what it quotes.
        const std::string firstLine = r.err.substr(0, r.err.find('\n'));
        EXPECT_LT(firstLine.size(), 800u) << firstLine.substr(0, 2000);
        EXPECT_EQ(StoredMoney(data), 1234);
    }
    // The counterpart to the refused times: 0.0009 fails above while 0.001 passes here, so the
    // limits themselves belong to the range.
    for (const char* dt : {"0.001", "0.1"}) {
        Result r = RunGame(std::string("--headless --scene Demo --frames 5 --dt ") + dt + " --data-dir " +
                               data.string(),
                           dir);
        EXPECT_EQ(r.status, 0) << dt << ": the ends of the range are accepted\n" << r.err;
    }
}

} // namespace
