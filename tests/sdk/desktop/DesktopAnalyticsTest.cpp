#include "sdk/desktop/DesktopAnalytics.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MainThreadQueue.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace sdk {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep parallel runs and other tests out of this
        // folder.
        root = fs::temp_directory_path() /
               ("snakedash_sdk_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A crashed run may have left a folder of the same name, and its old events would spoil
        // the exact comparisons.
        fs::remove_all(root);
        fs::create_directories(root);
        log.SetEcho(false);
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string Read(const fs::path& path) {
        // Binary mode keeps line ends as they were written, so the comparison is exact to the
        // byte.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root;
    engine::Log log;
    AnalyticsBehaviour behaviour;
};

TEST_F(AnalyticsTest, EventsAreAppendedAsExactJsonLinesFlushedOneByOne) {
    const fs::path file = root / "analytics.jsonl";
    std::ofstream(file) << "{\"name\":\"earlier run\",\"params\":{}}\n";
    DesktopAnalytics analytics(behaviour, root, log);
    EXPECT_EQ(analytics.FilePath(), file);

    analytics.LogEvent("Splash");
    EXPECT_EQ(Read(file), "{\"name\":\"earlier run\",\"params\":{}}\n{\"name\":\"Splash\",\"params\":{}}\n");

    analytics.LogEvent("Level_Started_5", "tries", -3);
    // Success comes before level, and the written line must keep that order.
    const EventParameter levelUp[] = {{std::string(kParameterSuccess), 1}, {std::string(kParameterLevel), 7}};
    analytics.LogEvent(kEventLevelUp, levelUp);
    analytics.LogEvent(kEventLevelStart, kParameterLevel, 2);
    analytics.LogEvent("quote\" and \\ slash", std::span<const EventParameter>{});
    EXPECT_EQ(Read(file), "{\"name\":\"earlier run\",\"params\":{}}\n"
                          "{\"name\":\"Splash\",\"params\":{}}\n"
                          "{\"name\":\"Level_Started_5\",\"params\":{\"tries\":-3}}\n"
                          "{\"name\":\"level_up\",\"params\":{\"success\":1,\"level\":7}}\n"
                          "{\"name\":\"level_start\",\"params\":{\"level\":2}}\n"
                          "{\"name\":\"quote\\\" and \\\\ slash\",\"params\":{}}\n");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AnalyticsTest, TheDataFolderIsMadeAtTheFirstEvent) {
    const fs::path dataDir = root / "not" / "yet";
    DesktopAnalytics analytics(behaviour, dataDir, log);
    EXPECT_FALSE(fs::exists(dataDir));
    analytics.LogEvent("Splash");
    EXPECT_EQ(Read(dataDir / "analytics.jsonl"), "{\"name\":\"Splash\",\"params\":{}}\n");
}

TEST_F(AnalyticsTest, WithNoDataFolderNothingIsWrittenAnywhere) {
    const fs::path before = fs::current_path();
    // From inside the empty folder, a file written to a relative path by mistake would land in
    // root and be noticed.
    fs::current_path(root);
    {
        DesktopAnalytics analytics(behaviour, fs::path(), log);
        analytics.LogEvent("Splash");
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AnalyticsTest, AnUnwritableFolderGivesOneErrorLineAndEventsAreDropped) {
    // A plain file where a parent folder is needed makes creating the folder fail whatever the
    // user's permissions.
    std::ofstream(root / "plain-file") << "x";
    DesktopAnalytics analytics(behaviour, root / "plain-file" / "data", log);
    analytics.LogEvent("one");
    analytics.LogEvent("two");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("plain-file"), std::string::npos);
}

TEST_F(AnalyticsTest, TheCheckCompletesOnAWorkerThatItsTickJoins) {
    behaviour.latency = 3;
    behaviour.dependencies = DependencyStatus::UnavailableUpdateRequired;
    engine::MainThreadQueue queue;
    DesktopAnalytics analytics(behaviour, root, log);

    // Plain, unsynchronised state: reading it right after Tick is only safe, and
    // only reliably set, when Tick has joined the worker.
    std::thread::id worker;
    std::optional<DependencyStatus> status;
    bool delivered = false;
    analytics.CheckDependencies([&](DependencyStatus s) {
        worker = std::this_thread::get_id();
        status = s;
        queue.Post([&] { delivered = true; });
    });
    // With latency 3, the first two ticks must leave the check unfinished; the third completes it.
    for (int frame = 1; frame < 3; ++frame) {
        analytics.Tick();
        queue.Drain();
        EXPECT_FALSE(status) << "frame " << frame;
    }
    analytics.Tick();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, DependencyStatus::UnavailableUpdateRequired);
    EXPECT_NE(worker, std::this_thread::get_id());
    // A default id belongs to no thread. Without this check, a worker that was never assigned
    // would pass the comparison above.
    EXPECT_NE(worker, std::thread::id());
    EXPECT_FALSE(delivered) << "what the worker posts lands only at the drain";
    queue.Drain();
    EXPECT_TRUE(delivered);
}

TEST_F(AnalyticsTest, ACheckThatCannotStartThrowsAndNeverCompletes) {
    behaviour.checkThrows = true;
    DesktopAnalytics analytics(behaviour, root, log);
    bool completed = false;
    EXPECT_THROW(analytics.CheckDependencies([&](DependencyStatus) { completed = true; }),
                 std::runtime_error);
    // The ticks go on after the throw to show that no half-started check completes later.
    for (int i = 0; i < 10; ++i) analytics.Tick();
    EXPECT_FALSE(completed);
}

} // namespace
} // namespace sdk
