// The data folder as other programs and the system can leave it, met by the built executable: another game
// playing on it, a folder that cannot be written, a full disk, SQLite's side files that cannot be opened.
// The player's progress is never bent, moved away or replaced by defaults.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/Log.hpp"
#include "engine/store/SettingsStore.hpp"
#include "tests/TempFolder.hpp"
#include "tests/app/RunCommand.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;

struct Result {
    int status;
    std::string output; // standard output and error together
};

// Runs the game through the shell, started by the shell words of start.
Result RunGame(const std::string& args, const std::string& start = "exec ") {
    Result r{-1, {}};
    r.status = testing_support::RunCommand(start + SNAKEDASH_EXE + " " + args + " 2>&1", r.output);
    return r;
}

// Root writes wherever it likes; without these capabilities the folder's modes hold for it too.
std::string AsAPlainUser() {
    return geteuid() == 0 ? "exec setpriv --bounding-set -dac_override,-dac_read_search,-fowner " : "exec ";
}

// Progress of three won levels, as a finished session leaves it: settings.db alone.
void StoreThreeLevels(const fs::path& data) {
    engine::Log log;
    log.SetEcho(false);
    engine::SettingsStore store;
    ASSERT_TRUE(store.Open(data, log));
    for (const auto& [key, value] : std::map<std::string, int>{
             {"Current_Level", 3}, {"Level", 4}, {"Money", 120}, {"Length", 4}, {"LengthLevel", 4}})
        store.SetInt(key, value);
    store.Close();
    fs::remove(data / "settings.lock");
}

// Every file in the folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

bool HasDamagedFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("damaged") != std::string::npos) return true;
    return false;
}

// The level the autopilot set off in, as the game logs it.
bool PlayedLevel(const Result& r, int level) {
    return r.output.find("Current_Level " + std::to_string(level) + "\n") != std::string::npos;
}

const char* kOneLevel = "--headless --autoplay --levels 1 --seed 7 --data-dir ";

// The run played the stored progress of StoreThreeLevels, said once why it saves nothing, and left the
// store as it was.
void ExpectPlayedReadOnly(const Result& r, const fs::path& data, const std::string& mainFile,
                          const std::string& reason) {
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string line = "Settings file " + (data / "settings.db").string() + " cannot be written (";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(reason), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("playing its stored progress read-only"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nothing is saved this session"), std::string::npos) << r.output;
    EXPECT_TRUE(PlayedLevel(r, 4)) << "the stored fourth level, not the first\n" << r.output;
    EXPECT_EQ(ReadFile(data / "settings.db"), mainFile) << "the store was written";
    EXPECT_FALSE(HasDamagedFile(data)) << "a healthy store was moved aside";
}

// A first game that sits on its level start screen, writing nothing, until it is stopped; returns once
// it is up (its services write the analytics log).
pid_t StartIdleGame(const fs::path& data) {
    pid_t first = fork();
    if (first == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(SNAKEDASH_EXE, SNAKEDASH_EXE, "--headless", "--frames", "100000000", "--data-dir", data.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(data / "analytics.jsonl"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return first;
}

// True when the game was still running, as it should be, when it was killed.
bool KillGame(pid_t game) {
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    return WIFSIGNALED(status);
}

} // namespace

TEST(DataFolder, ASecondGameOnTheSameFolderSaysItIsInUseExitsTwoAndTouchesNothing) {
    // What can happen to the names beside the store while the first game plays: none of them is the lock.
    struct Case {
        const char* name;
        std::function<void(const fs::path&data)> before, during;
    };
    const auto loop = [](const fs::path& data) {
        fs::remove(data / "settings.lock");
        fs::create_symlink("settings.lock", data / "settings.lock");
    };
    const auto none = [](const fs::path&) {};
    const Case cases[] = {
        {"nothing done", none, none},
        {"settings.lock deleted under the first game", none,
         [](const fs::path& data) { fs::remove(data / "settings.lock"); }},
        {"settings.lock a loop of links from the start", loop, none},
        {"settings.lock made a loop under the first game", none, loop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder("folder-in-use");
        const fs::path data = fs::path(folder.Path()) / "data";
        StoreThreeLevels(data);
        c.before(data);
        const pid_t first = StartIdleGame(data);
        c.during(data);
        const auto before = Contents(data);

        const Result second = RunGame(kOneLevel + data.string());
        EXPECT_EQ(second.status, 2) << second.output;
        EXPECT_NE(
            second.output.find("snakedash: the data folder " + data.string() + " is in use by another game"),
            std::string::npos)
            << second.output;
        EXPECT_FALSE(PlayedLevel(second, 4)) << second.output;
        EXPECT_EQ(Contents(data), before) << "the second game changed the folder";
        ASSERT_TRUE(KillGame(first)) << "the first game ended before the second one came";

        // With the first game gone, even killed, the folder is free again and its progress stood.
        const Result after = RunGame(kOneLevel + data.string());
        EXPECT_EQ(after.status, 0) << after.output;
        EXPECT_TRUE(PlayedLevel(after, 4)) << after.output;
    }
}

TEST(DataFolder, AFolderThatCannotBeLockedExitsTwoNamingWhyAndTouchesNothing) {
    // It can be written but not read, so not opened: no lock can be taken on it.
    const TempFolder folder("folder-unlockable");
    const fs::path data = fs::path(folder.Path()) / "data";
    StoreThreeLevels(data);
    const auto before = Contents(data);
    fs::permissions(data, fs::perms::owner_write | fs::perms::owner_exec);
    const Result r = RunGame(kOneLevel + data.string(), AsAPlainUser());
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("snakedash: the data folder " + data.string() +
                            " cannot be locked for this game (Permission denied); nothing in it was read or "
                            "changed"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(Contents(data), before);
}

TEST(DataFolder, AStoreThatCannotBeWrittenIsPlayedReadOnlyAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::string start;      // the shell words that start the game
        mode_t folderMode;      // of the data folder while it plays
        const char* unopenable; // a side file of SQLite's made so that nothing may open it, or none
        const char* reason;     // in the line that says so
    };
    const Case cases[] = {
        {"a read-only folder", AsAPlainUser(), 0555, nullptr, "attempt to write a readonly database"},
        // A file size limit of 0 fails every write that would grow a file, as a full disk does.
        {"a full disk", "trap '' XFSZ; ulimit -f 0; exec ", 0755, nullptr, "disk I/O error"},
        {"a -shm file nobody may open", AsAPlainUser(), 0755, "settings.db-shm", "unable to open"},
        {"a -wal file nobody may open", AsAPlainUser(), 0755, "settings.db-wal", "unable to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder("folder-read-only");
        const fs::path data = fs::path(folder.Path()) / "data";
        StoreThreeLevels(data);
        if (c.unopenable) {
            std::ofstream(data / c.unopenable).close();
            fs::permissions(data / c.unopenable, fs::perms::none);
        }
        const std::string mainFile = ReadFile(data / "settings.db");
        fs::permissions(data, static_cast<fs::perms>(c.folderMode));

        const Result r = RunGame(kOneLevel + data.string(), c.start);
        fs::permissions(data, fs::perms::owner_all);
        ExpectPlayedReadOnly(r, data, mainFile, c.reason);
    }
}

TEST(DataFolder, AStoreOnAReadOnlyFileSystemIsPlayedReadOnlyNotCalledDamaged) {
    const TempFolder folder("folder-read-only-mount");
    const fs::path data = fs::path(folder.Path()) / "data";
    StoreThreeLevels(data);
    const std::string mainFile = ReadFile(data / "settings.db");
    // The data folder mounted over itself read-only, in a mount namespace of the game's own.
    const std::string mount =
        "unshare -m sh -c 'mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" "
        "&& exec \"$@\"' " +
        data.string() + " ";
    std::string probe;
    if (testing_support::RunCommand(mount + "true 2>&1", probe) != 0)
        GTEST_SKIP() << "no read-only mount can be made here: " << probe;
    const Result r = RunGame(kOneLevel + data.string(), "exec " + mount);
    ExpectPlayedReadOnly(r, data, mainFile, "the file system is read-only");
}

TEST(DataFolder, WritesPastAFileSizeLimitAreNamedAndPlayGoesOnWithTheStoreReadOnly) {
    const TempFolder folder("folder-size-limit");
    const fs::path data = fs::path(folder.Path()) / "data";
    StoreThreeLevels(data);
    // Room for SQLite's 32 KiB -shm and a few commits in the journal; none for the analytics log, which
    // is at the limit already.
    constexpr int kLimit = 32768;
    std::ofstream(data / "analytics.jsonl") << std::string(kLimit, 'x');
    const Result r = RunGame("--headless --autoplay --levels 4 --seed 7 --data-dir " + data.string(),
                             "exec prlimit --fsize=" + std::to_string(kLimit) + " -- ");
    EXPECT_EQ(r.status, 0) << "ended by the limit's signal\n" << r.output;
    EXPECT_NE(r.output.find("Settings store could not save "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("; nothing more is saved this session, which goes on read-only"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("analytics: cannot write to " + (data / "analytics.jsonl").string() +
                            " (File too large); events are dropped until a write succeeds"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(PlayedLevel(r, 4) && PlayedLevel(r, 7)) << "four levels from the stored fourth\n" << r.output;

    // What was saved before the failed write stands, whole.
    engine::Log log;
    log.SetEcho(false);
    engine::SettingsStore store;
    ASSERT_TRUE(store.Open(data, log));
    EXPECT_GE(store.GetInt("Level", 1), 4);
    EXPECT_EQ(store.GetInt("Level", 1), store.GetInt("Current_Level", 0) + 1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(HasDamagedFile(data));
}

TEST(DataFolder, ANameInTheFolderThatIsNoRegularFileIsLeftBeNamedAndPlayGoesOn) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const fs::path&)> make;
        const char* said; // after the file's path
    };
    const auto fifo = [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); };
    const auto folder = [](const fs::path& path) { fs::create_directory(path); };
    const auto socket = [](const fs::path& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    };
    const Case cases[] = {
        // A FIFO nobody reads held the game before its first frame.
        {"the analytics log a FIFO", "analytics.jsonl", fifo, " is a FIFO, not a file; events are dropped"},
        {"the analytics log a folder", "analytics.jsonl", folder,
         " is a folder, not a file; events are dropped"},
        {"the analytics log a socket", "analytics.jsonl", socket,
         " is a socket, not a file; events are dropped"},
        {"the store a folder", "settings.db", folder,
         " is a folder, not a file; it is left as it is; settings are kept in memory for this session"},
        {"the store a FIFO", "settings.db", fifo, " is a FIFO, not a file; it is left as it is"},
        {"the store's journal a FIFO", "settings.db-wal", fifo,
         " is a FIFO, not a file; it is left as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder temp("folder-odd-names");
        const fs::path data = fs::path(temp.Path()) / "data";
        const bool store = std::string_view(c.file).starts_with("settings.db");
        if (store)
            fs::create_directories(data);
        else
            StoreThreeLevels(data);
        c.make(data / c.file);
        const fs::file_type type = fs::symlink_status(data / c.file).type();

        const Result r = RunGame(kOneLevel + data.string(), "exec timeout -s KILL 60 ");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find((data / c.file).string() + c.said), std::string::npos) << r.output;
        EXPECT_TRUE(PlayedLevel(r, store ? 1 : 4)) << r.output;
        EXPECT_EQ(fs::symlink_status(data / c.file).type(), type) << "it was left as it was";
    }
}

TEST(DataFolder, ALogNobodyReadsEndsNoGame) {
    const TempFolder folder("folder-no-reader");
    const fs::path data = fs::path(folder.Path()) / "data";
    StoreThreeLevels(data);
    // The log goes to a pipe whose reader is gone before the first line.
    std::string said;
    const int status =
        testing_support::RunCommand("exec 3>&1; (" + std::string(SNAKEDASH_EXE) + " " + kOneLevel +
                                        data.string() + " 2>&1; echo \"exit $?\" >&3) | true",
                                    said);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said, "exit 0\n");
    engine::Log log;
    log.SetEcho(false);
    engine::SettingsStore store;
    ASSERT_TRUE(store.Open(data, log));
    EXPECT_EQ(store.GetInt("Current_Level", 0), 4) << "the level was played through and saved";
}
