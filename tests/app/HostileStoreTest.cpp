// A settings file edited or damaged to hold values play never makes: the game reads each key into its
// sound range, names what it changed once, and plays on from the splash scene through the loading scene
// into a level, with a snake of bounded length.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

namespace {

using game::StoredProgress;

// A session of the whole game from a settings file holding the given values, written as SQL.
class HostileRun {
public:
    using Stored = std::map<std::string, std::string>;
    HostileRun(const std::string& key, const std::string& sqlValue) : HostileRun(Stored{{key, sqlValue}}) {}
    explicit HostileRun(const Stored& stored)
        : data_("hostile-store"), session_(Seeded(data_.Path(), stored)), pilot_(session_, kDt),
          loop_(session_, pilot_) {
        game::ServiceStartup::isInitialized = false; // process-wide: another test may have set it
        session_.Start();
    }
    ~HostileRun() { game::ServiceStartup::isInitialized = false; }

    bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) loop_.Run({1, {}});
        return done();
    }
    // The player set off in a level scene: the run's start is logged with the level's number.
    bool Started() { return !StartLines().empty(); }
    std::vector<std::string> StartLines() { return Lines("Current_Level "); }
    std::vector<std::string> StoreErrors() { return Lines("Settings ", engine::LogLevel::Error); }
    std::vector<std::string> Lines(const std::string& prefix,
                                   engine::LogLevel level = engine::LogLevel::Info) {
        std::vector<std::string> out;
        for (const auto& line : E().GetLog().Lines())
            if (line.level == level && line.text.starts_with(prefix)) out.push_back(line.text);
        return out;
    }
    engine::Engine& E() { return session_.GetEngine(); }

private:
    static constexpr float kDt = 1.0f / 60.0f;

    static app::RunOptions Seeded(const std::string& dir, const Stored& stored) {
        sqlite3* db = nullptr;
        sqlite3_open((dir + "/settings.db").c_str(), &db);
        std::string sql = "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
        for (const auto& [key, value] : stored)
            sql += "INSERT INTO settings VALUES ('" + key + "', " + value + ");";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
        app::RunOptions o = snake_test::OptionsFor(dir);
        o.engine.seed = 7;
        return o;
    }

    snake_test::TempFolder data_; // before the session, so it goes after it
    app::Session session_;
    app::Autopilot pilot_;
    app::RunLoop loop_;
};

struct Case {
    const char* name;
    const char* key;
    const char* stored; // SQL
    int readAs;
    const char* named; // in the one line about the key
    const char* scene; // the level scene it plays; empty: one of the fifth to ninth, drawn again
    int parts;         // the player's snake as it sets off
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class HostileStoredValue : public testing::TestWithParam<Case> {};

// The splash takes about two seconds and the loading bar 200 frames; the autopilot sets off at once.
constexpr int kFramesToSetOff = 900;

TEST_P(HostileStoredValue, IsReadIntoRangeNamedOnceAndALevelLoadsAndStarts) {
    const Case& c = GetParam();
    HostileRun run(c.key, c.stored);
    ASSERT_TRUE(run.PlayUntil([&] { return run.Started(); }, kFramesToSetOff))
        << "still in " << run.E().GetScenes().ActiveName();

    const std::string scene = run.E().GetScenes().ActiveName();
    if (*c.scene) {
        EXPECT_EQ(scene, c.scene);
    } else {
        const std::vector<std::string> replayed = {"Level5", "Level6", "Level7", "Level8", "Level9"};
        EXPECT_NE(std::find(replayed.begin(), replayed.end(), scene), replayed.end()) << scene;
    }
    ASSERT_NE(game::links::Player, nullptr);
    EXPECT_EQ(static_cast<int>(game::links::Player->segments.size()) + 1, c.parts);

    const std::vector<std::string> errors = run.StoreErrors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("Settings key \"" + std::string(c.key) + "\" in ")) << errors[0];
    EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("; read as " + std::to_string(c.readAs)), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostileStoredValue,
    testing::Values(
        // Levels won, which picks the level scene: below 0 the loading scenes went round for good.
        Case{"LevelsWonMinusOne", "Current_Level", "-1", 0, "holds -1, outside 0 to", "Level1", 1},
        Case{"LevelsWonMinusTwo", "Current_Level", "-2", 0, "holds -2, outside", "Level1", 1},
        Case{"LevelsWonMinusThree", "Current_Level", "-3", 0, "holds -3, outside", "Level1", 1},
        Case{"LevelsWonLowest", "Current_Level", "-2147483648", 0, "outside", "Level1", 1},
        Case{"LevelsWonHighest", "Current_Level", "2147483647", StoredProgress::kMaxLevels, "outside", "", 1},
        Case{"LevelsWonWide", "Current_Level", "99999999999", StoredProgress::kMaxLevels, "beyond 32 bits",
             "", 1},
        Case{"LevelsWonText", "Current_Level", "'three'", 0, "holds the text \"three\", not a number",
             "Level1", 1},
        // The starting length: parts without end ran out of memory.
        Case{"LengthHighest", "Length", "2147483647", StoredProgress::kMaxLength, "outside 1 to 2000",
             "Level1", StoredProgress::kMaxLength},
        Case{"LengthThreeThousand", "Length", "3000", StoredProgress::kMaxLength, "holds 3000", "Level1",
             StoredProgress::kMaxLength},
        Case{"LengthZero", "Length", "0", 1, "holds 0, outside 1 to", "Level1", 1},
        Case{"LengthBlob", "Length", "x'0102'", 1, "holds a blob of 2 bytes", "Level1", 1},
        Case{"LengthLevelNegative", "LengthLevel", "-7", 1, "holds -7, outside 1 to 2000", "Level1", 1},
        Case{"IncomeLevelHighest", "IncomeLevel", "2147483647", StoredProgress::kMaxIncomeLevel, "outside",
             "Level1", 1},
        // The settings panel's switches: anything but 0 or 1 is no state the panel shows.
        Case{"SoundSeven", "Sound", "7", 1, "holds 7, outside 0 to 1", "Level1", 1},
        Case{"VibrationMinusOne", "Vibration", "-1", 0, "holds -1, outside 0 to 1", "Level1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileStoredValues, ANegativeIncomeAtTheLimitNeverTurnsTheRewardNegative) {
    HostileRun run("Income", "-2147483648");
    // Income is read when the level-complete screen works out its offer.
    ASSERT_TRUE(run.PlayUntil([&] { return !run.Lines("OFFERING MONEY: ").empty(); }, 4000))
        << "the level was not won";
    ASSERT_NE(game::links::CompletedPanel, nullptr);
    EXPECT_GT(game::links::CompletedPanel->offerMoneyAmount, 0);
    const std::vector<std::string> errors = run.StoreErrors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Settings key \"Income\" in "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("holds -2147483648, outside 0 to 2147483647; read as 0"), std::string::npos)
        << errors[0];
}

TEST(HostileStoredValues, AtTheTopOfBothUpgradesTheAutopilotSeesNothingToBuyAndSetsOff) {
    HostileRun run({{"Money", "1000000"},
                    {"LengthLevel", std::to_string(StoredProgress::kMaxLengthLevel)},
                    {"IncomeLevel", std::to_string(StoredProgress::kMaxIncomeLevel)}});
    ASSERT_TRUE(run.PlayUntil([&] { return run.Started(); }, kFramesToSetOff))
        << "still in " << run.E().GetScenes().ActiveName();
    EXPECT_EQ(engine::Settings(run.E()).GetInt("Money", 0), 1000000);
    EXPECT_TRUE(run.StoreErrors().empty()) << testing::PrintToString(run.StoreErrors());
}

} // namespace
