#include "engine/store/SettingsStore.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Bytes RandomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xffu);
    return bytes;
}

// A second connection straight to a file, as another program (or a person editing it) would have.
class RawDb {
public:
    explicit RawDb(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        sqlite3_busy_timeout(db_, 0);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // Every row, each column as text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.emplace_back(
                    text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, c)))
                         : "NULL");
            }
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("snakedash-store-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.SetEcho(false);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Db() const { return dir_ / "settings.db"; }

    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const LogLine& line : log_.Lines())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        return errors;
    }

    // The moved-aside main files (not their -wal/-shm companions), in name order.
    std::vector<fs::path> DamagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            const bool companion =
                name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with("settings.db.damaged-") && !companion) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // A real store file holding many long keys, so that it spans many pages.
    Bytes RealDatabaseBytes() {
        {
            SettingsStore store;
            store.Open(dir_, log_);
            for (int i = 0; i < 400; ++i) store.SetInt("key-" + std::to_string(i) + std::string(120, 'x'), i);
        }
        Bytes bytes = ReadBytes(Db());
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"})
            fs::remove(dir_ / name);
        return bytes;
    }

    fs::path dir_;
    Log log_;
};

TEST_F(SettingsStoreTest, ValuesSurviveClosingAndReopening) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        EXPECT_TRUE(store.IsPersistent());
        store.SetInt("Money", 120);
        store.SetInt("Level", 3);
        store.SetInt("Level", 4);
        store.SetInt("Negative", -7);
        store.SetInt("Max", kMax);
        store.SetInt("Min", kMin);
        store.SetInt("Gone", 1);
        store.DeleteKey("Gone");
        EXPECT_EQ(store.GetInt("Level", 0), 4) << "a write is read back at once";
        store.Close();
        EXPECT_EQ(store.GetInt("Money", -1), -1) << "a closed store holds nothing";
    }
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        EXPECT_EQ(store.GetInt("Money", 0), 120);
        EXPECT_EQ(store.GetInt("Level", 1), 4);
        EXPECT_EQ(store.GetInt("Negative", 0), -7);
        EXPECT_EQ(store.GetInt("Max", 0), kMax);
        EXPECT_EQ(store.GetInt("Min", 0), kMin);
        EXPECT_FALSE(store.HasKey("Gone"));
        EXPECT_EQ(store.GetInt("Gone", 5), 5);
        EXPECT_FALSE(store.HasKey("Current_Level"));
        EXPECT_EQ(store.GetInt("Current_Level", 0), 0);
        EXPECT_EQ(store.GetInt("Length", 1), 1);
        EXPECT_EQ(store.GetInt("money", -3), -3) << "keys are case-sensitive";
        // Dropped without Close: every write was already committed.
        store.SetInt("Length", 9);
    }
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        EXPECT_EQ(store.GetInt("Length", 1), 9);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("Money"));
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    for (const char* key : {"Money", "Level", "Negative", "Max", "Min", "Length"})
        EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SettingsStoreTest, FileHasTheSettingsTableInWalModeAndSaveCheckpointsIntoIt) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    EXPECT_EQ(store.FilePath(), Db());
    store.SetInt("rrr", 1);
    ASSERT_TRUE(fs::exists(dir_ / "settings.db-wal")) << "writes go to a WAL journal";
    store.Save();
    EXPECT_EQ(fs::file_size(dir_ / "settings.db-wal"), 0u) << "the checkpoint emptied the journal";

    // The main file alone, copied without its journal, holds the saved write.
    const fs::path copy = dir_ / "copy";
    fs::create_directories(copy);
    fs::copy_file(Db(), copy / "settings.db");
    RawDb raw(copy / "settings.db");
    EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));
    const std::vector<std::vector<std::string>> columns = {{"key", "TEXT", "0", "1"},
                                                           {"value", "INTEGER", "1", "0"}};
    EXPECT_EQ(raw.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('settings')"), columns);
    EXPECT_EQ(raw.Rows("SELECT key, value FROM settings"),
              (std::vector<std::vector<std::string>>{{"rrr", "1"}}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SettingsStoreTest, KeysWithQuotesAndSqlAreStoredAsPlainKeys) {
    const std::vector<std::string> keys = {
        "it's",
        "\"double\"",
        "'; DROP TABLE settings; --",
        "x' OR '1'='1",
        "Money'); DELETE FROM settings; --",
        "?1",
        "%_*",
        "",
        std::string("nul\0inside", 10),
        "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xF0\x9F\x90\x8D",
    };
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        store.SetInt("victim", 1);
        for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) + 10);
        store.DeleteKey("victim' OR '1'='1");
        store.DeleteKey(std::string_view{}); // the empty key, given as a view with no data
        store.SetInt(std::string_view{}, 99);
    }
    {
        RawDb raw(Db());
        EXPECT_EQ(raw.Rows("SELECT count(*) FROM settings"),
                  (std::vector<std::vector<std::string>>{{std::to_string(keys.size() + 1)}}));
        EXPECT_EQ(raw.Rows("SELECT count(*) FROM settings WHERE key IS NULL"),
                  (std::vector<std::vector<std::string>>{{"0"}}));
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    EXPECT_EQ(store.GetInt("victim", 0), 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].empty()) continue; // written again below
        EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<int>(i) + 10) << keys[i];
    }
    EXPECT_EQ(store.GetInt("", -1), 99);
    EXPECT_FALSE(store.HasKey("nul")) << "a key is not cut at a NUL byte";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideKeptAndPlayStartsFromDefaults) {
    // Each case makes the bytes of a damaged file and, where it has one, of the WAL journal beside it.
    struct Case {
        const char* name;
        std::function<void(Bytes& outFile, Bytes& outWal)> make;
    };
    const auto wrongTable = [this](Bytes& outFile, Bytes& outWal, bool walMode) {
        RawDb raw(Db());
        if (walMode) raw.Exec("PRAGMA journal_mode=WAL");
        raw.Exec(
            "CREATE TABLE settings(name TEXT, value TEXT); INSERT INTO settings VALUES('Money', 'lots')");
        // Read while the connection is open, before closing folds the journal into the file.
        outFile = ReadBytes(Db());
        if (walMode) outWal = ReadBytes(dir_ / "settings.db-wal");
    };
    const std::vector<Case> cases = {
        {"random bytes", [](Bytes& file, Bytes&) { file = RandomBytes(8192, 1); }},
        {"a short text", [](Bytes& file, Bytes&) { file = "these are not the settings\n"; }},
        {"random bytes with a journal beside them",
         [](Bytes& file, Bytes& wal) {
             file = RandomBytes(4096, 2);
             wal = RandomBytes(1000, 3);
         }},
        {"a truncated real database",
         [this](Bytes& file, Bytes&) {
             const Bytes real = RealDatabaseBytes();
             file = real.substr(0, real.size() / 2);
         }},
        {"a real header followed by garbage",
         [this](Bytes& file, Bytes&) {
             const Bytes real = RealDatabaseBytes();
             file = real.substr(0, 100) + RandomBytes(real.size() - 100, 4);
         }},
        {"a settings table of another shape", [&](Bytes& file, Bytes& wal) { wrongTable(file, wal, false); }},
        {"a settings table of another shape, still in its journal",
         [&](Bytes& file, Bytes& wal) { wrongTable(file, wal, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Bytes damaged, wal;
        c.make(damaged, wal);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.ClearLines();
        WriteBytes(Db(), damaged);
        if (!wal.empty()) WriteBytes(dir_ / "settings.db-wal", wal);

        {
            SettingsStore store;
            EXPECT_TRUE(store.Open(dir_, log_)) << "a new file replaces the damaged one";
            EXPECT_FALSE(store.HasKey("Money"));
            EXPECT_EQ(store.GetInt("Money", 0), 0);
            EXPECT_EQ(store.GetInt("Level", 1), 1);
            store.SetInt("Money", 5);
        }
        const std::vector<fs::path> moved = DamagedFiles();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(ReadBytes(moved[0]) == damaged) << "kept byte for byte";
        if (!wal.empty()) {
            fs::path movedWal = moved[0];
            movedWal += "-wal";
            EXPECT_TRUE(ReadBytes(movedWal) == wal) << "its journal moved with it, unchanged";
        }
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(Db().string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos) << errors[0];

        // The new file works, and opening it again moves nothing.
        SettingsStore store;
        EXPECT_TRUE(store.Open(dir_, log_));
        EXPECT_EQ(store.GetInt("Money", 0), 5);
        EXPECT_EQ(DamagedFiles().size(), 1u);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, MovingAsideNeverOverwritesAnEarlierDamagedFile) {
    // Files already holding the names of this second and the next few, as an earlier run could have left.
    std::vector<std::pair<fs::path, Bytes>> decoys;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 4; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const fs::path path = dir_ / ("settings.db.damaged-" + std::string(stamp));
        decoys.emplace_back(path, "earlier damaged file " + std::string(stamp));
        WriteBytes(path, decoys.back().second);
    }
    const Bytes first = RandomBytes(3000, 10), second = RandomBytes(3000, 11);
    for (const Bytes& damaged : {first, second}) {
        WriteBytes(Db(), damaged);
        SettingsStore store;
        EXPECT_TRUE(store.Open(dir_, log_));
    }

    for (const auto& [path, bytes] : decoys) EXPECT_EQ(ReadBytes(path), bytes) << path;
    std::vector<Bytes> kept;
    for (const fs::path& path : DamagedFiles()) kept.push_back(ReadBytes(path));
    EXPECT_EQ(kept.size(), decoys.size() + 2);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), first), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), second), 1);
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(SettingsStoreTest, ValuesOutOfRangeInAnEditedFileReadClampedToThe32BitLimits) {
    {
        RawDb raw(Db());
        ASSERT_EQ(raw.Exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "INSERT INTO settings VALUES ('big', 1099511627776), ('small', -1099511627776),"
                           "('justOver', 2147483648), ('justUnder', -2147483649), ('max', 2147483647),"
                           "('hugeReal', 1e30), ('tinyReal', -1e30), ('inRange', 42)"),
                  SQLITE_OK);
    }
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const std::vector<std::pair<const char*, int>> expected = {
        {"big", kMax}, {"small", kMin},    {"justOver", kMax}, {"justUnder", kMin},
        {"max", kMax}, {"hugeReal", kMax}, {"tinyReal", kMin}, {"inRange", 42},
    };
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    for (const auto& [key, value] : expected) EXPECT_EQ(store.GetInt(key, 0), value) << key;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SettingsStoreTest, WithoutAWritableFolderValuesStayInMemoryAndOneLineSaysSo) {
    WriteBytes(dir_ / "plain-file", "a file where the data folder's parent should be");
    const fs::path dataDir = dir_ / "plain-file" / "data";
    SettingsStore store;
    EXPECT_FALSE(store.Open(dataDir, log_));
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("Money", 30);
    store.SetInt("Level", 2);
    store.DeleteKey("Level");
    store.Save();
    EXPECT_EQ(store.GetInt("Money", 0), 30);
    EXPECT_FALSE(store.HasKey("Level"));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(dataDir.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("memory"), std::string::npos) << errors[0];

    // A store that was never opened works the same way, silently.
    SettingsStore unopened;
    unopened.SetInt("Length", 4);
    EXPECT_EQ(unopened.GetInt("Length", 1), 4);
}

TEST_F(SettingsStoreTest, FailedWriteIsLoggedStillReadAndWrittenLater) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    store.SetInt("Money", 1);
    store.SetInt("Gone", 1);
    RawDb other(Db());

    // Another connection holds the write lock, so the store's writes fail as on a full disk.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    store.SetInt("Money", 50);
    EXPECT_EQ(store.GetInt("Money", 0), 50);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Money\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(Db().string()), std::string::npos) << errors[0];
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    store.SetInt("Level", 2); // the next write that succeeds brings the file up to date
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(other.Rows("SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"Gone", "1"}, {"Level", "2"}, {"Money", "50"}}));

    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    store.DeleteKey("Gone");
    EXPECT_FALSE(store.HasKey("Gone"));
    errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("\"Gone\""), std::string::npos) << errors[1];
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    store.Save(); // so does Save
    EXPECT_EQ(Errors().size(), 2u);

    EXPECT_EQ(other.Rows("SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"Level", "2"}, {"Money", "50"}}));
}

} // namespace
} // namespace engine
