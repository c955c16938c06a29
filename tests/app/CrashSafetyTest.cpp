#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "engine/core/Log.hpp"
#include "engine/store/SettingsStore.hpp"
#include "tests/TempFolder.hpp"

// The game killed without warning at random moments of autopilot play, again and
// again on the same data folder: the store must never be damaged, and progress
// must only move the way the game moves it.
namespace {

std::map<std::string, int> ReadStore(const std::string& file, std::string& integrity) {
    std::map<std::string, int> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        integrity = "cannot open";
        sqlite3_close(db);
        return values;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
}

// Starts the autopilot on dir and kills it after the given time; false when it ended by itself first.
bool RunAndKill(const std::string& dir, int seed, std::chrono::milliseconds after) {
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        std::string s = std::to_string(seed);
        // Far more levels than fit before the kill (forty take well under a second now), so the kill ends it.
        execl(SNAKEDASH_EXE, SNAKEDASH_EXE, "--headless", "--autoplay", "--levels", "2000", "--seed",
              s.c_str(), "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(after);
    bool killed = kill(pid, SIGKILL) == 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return killed && WIFSIGNALED(status);
}

// Starts the autopilot for one level from what dir holds, in the given scene, and lets the store kill it
// right after its k-th write to the file; false when it ended by itself first.
bool RunKilledAtWrite(const std::string& dir, int k, const std::string& scene = "Level1") {
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        setenv("SNAKEDASH_KILL_AT_WRITE", std::to_string(k).c_str(), 1);
        execl(SNAKEDASH_EXE, SNAKEDASH_EXE, "--headless", "--autoplay", "--levels", "1", "--seed", "7",
              "--scene", scene.c_str(), "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int ValueOr(const std::map<std::string, int>& values, const std::string& key, int absent) {
    const auto found = values.find(key);
    return found == values.end() ? absent : found->second;
}

// The counters that only go up, each with what it reads as before the game writes it.
const std::pair<const char*, int> kCounters[] = {
    {"Level", 1}, {"Current_Level", 0}, {"LengthLevel", 1}, {"IncomeLevel", 1}};

} // namespace

TEST(CrashSafety, KilledAtEachWriteOfAPurchaseThePaymentAndTheUpgradeLandTogether) {
    const testing_support::TempFolder folder("crash-purchase");
    const std::string dir = folder.Path() + "/data";
    int landedAt = 0;
    for (int k = 1; !landedAt; ++k) {
        ASSERT_LE(k, 12) << "the purchase never reached the file";
        SCOPED_TRACE("killed after write " + std::to_string(k));
        std::filesystem::remove_all(dir);
        {
            // Exactly the price of the first length upgrade, which the autopilot buys before it steers.
            engine::Log log;
            log.SetEcho(false);
            engine::SettingsStore store;
            ASSERT_TRUE(store.Open(dir, log));
            store.SetInt("Money", 50);
        }
        ASSERT_TRUE(RunKilledAtWrite(dir, k)) << "the run ended by itself";
        std::string integrity;
        const auto now = ReadStore(dir + "/settings.db", integrity);
        ASSERT_EQ(integrity, "ok");
        const bool paid = ValueOr(now, "Money", 0) == 0;
        const bool raised = ValueOr(now, "LengthLevel", 1) == 2;
        const bool grown = ValueOr(now, "Length", 1) == 2;
        EXPECT_EQ(paid, raised) << "Money " << ValueOr(now, "Money", 0) << ", LengthLevel "
                                << ValueOr(now, "LengthLevel", 1);
        EXPECT_EQ(paid, grown) << "Money " << ValueOr(now, "Money", 0) << ", Length "
                               << ValueOr(now, "Length", 1);
        if (!paid) {
            EXPECT_EQ(ValueOr(now, "Money", 0), 50);
        }
        if (paid && raised && grown) landedAt = k;
    }
    EXPECT_GT(landedAt, 1) << "no kill came before the purchase was whole";
}

struct PayoutCase {
    const char* name;
    const char* scene; // where the run starts
    int factor;        // the reward over the offer
};

void PrintTo(const PayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class CrashSafetyPayout : public testing::TestWithParam<PayoutCase> {};

TEST_P(CrashSafetyPayout, KilledAtEachWriteOfAWonLevelTheCountersMoveTogetherAndTheRewardLandsWhole) {
    // Level 1 from a fresh folder, killed right after each write in turn until a run ends by itself. The
    // file changes only at a write, so these kills leave every state a kill at any moment could leave:
    // on the level-complete screen, during the coins' flight.
    const PayoutCase c = GetParam();
    const testing_support::TempFolder folder("crash-payout");
    const std::string dir = folder.Path() + "/data";
    struct Killed {
        int k;
        std::map<std::string, int> values;
    };
    std::vector<Killed> killed;
    std::map<std::string, int> finished;
    for (int k = 1; finished.empty(); ++k) {
        ASSERT_LE(k, 30) << "the run never ended by itself";
        std::filesystem::remove_all(dir);
        const bool wasKilled = RunKilledAtWrite(dir, k, c.scene);
        std::string integrity;
        const auto now = ReadStore(dir + "/settings.db", integrity);
        ASSERT_EQ(integrity, "ok") << "killed after write " << k;
        if (wasKilled)
            killed.push_back({k, now});
        else
            finished = now;
    }
    const int reward = ValueOr(finished, "Money", 0);
    EXPECT_EQ(ValueOr(finished, "Current_Level", 0), 1);
    EXPECT_EQ(ValueOr(finished, "Level", 1), 2);
    // Level 1's offer: a base of 10 times X6, where the autopilot lands.
    EXPECT_EQ(reward, 60 * c.factor);

    bool wonUnpaid = false;
    for (const Killed& at : killed) {
        SCOPED_TRACE("killed after write " + std::to_string(at.k));
        const int won = ValueOr(at.values, "Current_Level", 0);
        const int money = ValueOr(at.values, "Money", 0);
        EXPECT_EQ(ValueOr(at.values, "Level", 1), won + 1) << "Current_Level " << won;
        EXPECT_TRUE(money == 0 || money == reward) << "Money " << money << " of " << reward;
        if (money == reward) {
            EXPECT_EQ(won, 1) << "paid before the win counted";
        }
        if (won == 1 && money == 0) wonUnpaid = true;
    }
    EXPECT_TRUE(wonUnpaid) << "no kill came between the win and the player's choice";
}

// The ads start in the splash: started in the level, the autopilot finds no ad and takes the offer.
INSTANTIATE_TEST_SUITE_P(Choices, CrashSafetyPayout,
                         testing::Values(PayoutCase{"Continue", "Level1", 1},
                                         PayoutCase{"RewardedAd", "Splash", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashSafety, KilledAtRandomTheStoreStaysWholeAndProgressOnlyMovesForward) {
    // The game makes the data folder itself on its first run.
    const testing_support::TempFolder folder("crash");
    const std::string dir = folder.Path() + "/data";
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> delay(150, 1500);
    std::map<std::string, int> last;
    int kills = 0;
    for (int round = 0; round < 24; ++round) {
        if (RunAndKill(dir, round, std::chrono::milliseconds(delay(rng)))) ++kills;
        std::string integrity;
        auto now = ReadStore(dir + "/settings.db", integrity);
        if (!std::filesystem::exists(dir + "/settings.db")) continue; // killed before the store was made
        ASSERT_EQ(integrity, "ok") << "round " << round;
        // A key the game has not written yet reads as its default: a kill can come before the first write.
        for (const auto& [key, absent] : kCounters)
            EXPECT_GE(ValueOr(now, key, absent), ValueOr(last, key, absent))
                << key << " went back in round " << round;
        EXPECT_EQ(ValueOr(now, "Level", 1), ValueOr(now, "Current_Level", 0) + 1)
            << "the level counters drifted apart in round " << round;
        EXPECT_GE(ValueOr(now, "Money", 0), 0) << "round " << round;
        last = now;
    }
    EXPECT_GE(kills, 20);                    // almost every run was cut short, not ended by itself
    EXPECT_GE(ValueOr(last, "Level", 1), 2); // and between them the game got somewhere
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
}
