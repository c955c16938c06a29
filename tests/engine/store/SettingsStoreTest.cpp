/*
 * Tests the settings store end to end on real SQLite files: what it reads back, what reaches the
 * disk, what it logs, and what it does with files that are damaged, edited, locked or of another
 * shape. A typical test plants bytes or tables in a folder of its own, opens a store there, makes
 * writes, and compares the store's reads, the rows a separate raw connection sees and the error
 * lines in the log. Writes may commit off the calling thread, so a test waits, saves or closes
 * before it inspects or locks the file. Folder and log are shared by the stores of one test, so
 * loops over named cases that each plant a file first empty both. The last test runs one sequence
 * with both ways of writing.
 */
#include "engine/store/SettingsStore.hpp"

#include "engine/core/Log.hpp"
#include "tests/engine/store/WalFrames.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are flushed before the function returns and a store opened next sees
// them whole.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The standard fixes the output of mt19937 for a given seed, so the same count and seed give the
// same bytes on every run and a failing case can be repeated.
Bytes RandomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xffu);
    return bytes;
}

// A second connection straight to a file, as another program (or a person editing it) would have.
class RawDb {
public:
    // Opening creates the file if it is missing, which several tests use to plant their own
    // tables. A constructor cannot hold a fatal assertion, hence EXPECT here.
    explicit RawDb(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // With no waiting, a statement that meets another connection's lock returns at once as
        // busy instead of stalling the test.
        sqlite3_busy_timeout(db_, 0);
    }
    // In WAL mode, closing the last connection to a file folds the journal into it and deletes the
    // journal. A test that needs the journal's bytes must read them while this object is alive.
    ~RawDb() { sqlite3_close(db_); }
    // The object owns its handle; a copy would close the same handle twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs each statement in the string in turn and stops at the first that fails, returning that
    // code. Callers pass several statements separated by semicolons, or check the code where the
    // setup must hold.
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // Every row, each column as text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        // If the prepare below fails, this stays null: stepping it yields no row and finalizing it
        // does nothing, so the result is empty and the failed expectation tells why.
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // The text is fetched before its byte count is asked for, since the conversion to
                // text decides that count. Using the count keeps a value whole even with a NUL
                // byte inside it.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.emplace_back(
                    text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, c)))
                         : "NULL");
            }
        }
        // An unfinalized statement would keep the connection from closing and could hold its read
        // lock, which would disturb later locking in the same test.
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

// Gives each test an empty folder and a log of its own, plus helpers to look at what a store left
// in them. The writer tests at the end inherit it and add a parameter.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '-'); // a case of a table
        // The process id keeps test programs running side by side out of each other's folders, and
        // the test name does the same for tests within one program.
        dir_ = fs::temp_directory_path() / ("snakedash-store-" + name + "-" + std::to_string(::getpid()));
        // Clears what an earlier run that died before TearDown may have left under the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.SetEcho(false);
    }
    // Runs after the test body's locals are destroyed, so the stores and raw connections declared
    // there are closed before their files go.
    void TearDown() override { fs::remove_all(dir_); }

    // The main file's path, where tests plant a file before Open; the journal is the same path
    // with "-wal" added.
    fs::path Db() const { return dir_ / "settings.db"; }

    // Counts in the tests are of error lines alone: a line logged at another level does not break
    // an expectation of one error or of none.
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
            // A moved journal keeps its main file's new name plus its own suffix, so without this
            // test one moved pair would count as two damaged files.
            const bool companion =
                name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with("settings.db.damaged-") && !companion) found.push_back(entry.path());
        }
        // Directory iteration has no set order; sorting makes the result the same on each run.
        std::sort(found.begin(), found.end());
        return found;
    }

    // A real store file holding many long keys, so that it spans many pages.
    Bytes RealDatabaseBytes() {
        {
            SettingsStore store;
            store.Open(dir_, log_);
            // The keys are 125 to 127 characters long, 50,690 bytes of key text in all, far more
            // than one page holds. Halving the file or overwriting all but its header is therefore
            // sure to hit stored data.
            for (int i = 0; i < 400; ++i) store.SetInt("key-" + std::to_string(i) + std::string(120, 'x'), i);
        }
        // Read after the block above has destroyed the store, so that its writes are finished and
        // the main file can be taken alone.
        Bytes bytes = ReadBytes(Db());
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"})
            fs::remove(dir_ / name);
        return bytes;
    }

    // This test's own folder. Stores opened on it share one settings.db.
    fs::path dir_;
    // Keeps the lines of every store opened with it, so error counts add up across sessions until
    // ClearLines is called.
    Log log_;
};

// Four sessions on one folder: write and close, read back and drop without closing, delete
// everything, then check that the deletion lasted. Each session uses a new store object, so a
// value can reach the next one through the file alone.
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
        // The two ends of int show that no value is narrowed or taken as a sentinel on its way
        // through the file.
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
        // A key that was not written gives the caller's default, whichever it is: 0 here and 1 for
        // Length below.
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
        // Shows the deletion in this session's reads; the next store shows that it reached the
        // file as well.
        EXPECT_FALSE(store.HasKey("Money"));
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    for (const char* key : {"Money", "Level", "Negative", "Max", "Min", "Length"})
        EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_TRUE(Errors().empty());
}

// Pins the file format that other tests plant by hand: the table's name, its two columns and WAL
// mode. It also checks that Save leaves the main file complete without its journal.
TEST_F(SettingsStoreTest, FileHasTheSettingsTableInWalModeAndSaveCheckpointsIntoIt) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    EXPECT_EQ(store.FilePath(), Db());
    store.SetInt("rrr", 1);
    ASSERT_TRUE(fs::exists(dir_ / "settings.db-wal")) << "writes go to a WAL journal";
    store.Save();
    // A plain checkpoint copies pages but leaves the journal at its length. A size of zero means
    // the journal was truncated too.
    EXPECT_EQ(fs::file_size(dir_ / "settings.db-wal"), 0u) << "the checkpoint emptied the journal";

    // The main file alone, copied without its journal, holds the saved write.
    const fs::path copy = dir_ / "copy";
    fs::create_directories(copy);
    fs::copy_file(Db(), copy / "settings.db");
    RawDb raw(copy / "settings.db");
    // WAL mode is recorded in the main file's header, so the copy reports it although no journal
    // was copied.
    EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));
    // Name, type, not-null flag and primary-key position. SQLite does not imply NOT NULL for a
    // TEXT primary key, so "key" shows 0 and 1 while "value" shows 1 and 0.
    const std::vector<std::vector<std::string>> columns = {{"key", "TEXT", "0", "1"},
                                                           {"value", "INTEGER", "1", "0"}};
    EXPECT_EQ(raw.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('settings')"), columns);
    EXPECT_EQ(raw.Rows("SELECT key, value FROM settings"),
              (std::vector<std::vector<std::string>>{{"rrr", "1"}}));
    EXPECT_TRUE(Errors().empty());
}

// Every key must reach SQLite as a bound value. Spliced into the statement's text, some of these
// would end the string early and run as SQL; cut at a NUL or turned into NULL, others would land
// in the wrong row.
TEST_F(SettingsStoreTest, KeysWithQuotesAndSqlAreStoredAsPlainKeys) {
    // Quotes and statements to break out of a literal, a parameter name, the wildcards of LIKE and
    // GLOB, the empty key, a key with a NUL inside (its length of 10 is given, or the literal
    // would end at the NUL) and one with bytes outside ASCII.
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
        // Ten keys get the values 10 to 19, so none can be mistaken for the victim's 1 or for the
        // default of -1 used when reading back.
        for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) + 10);
        // Spliced into a DELETE, this key would make the condition true for every row. As a plain
        // key it matches nothing, so the counts below still hold.
        store.DeleteKey("victim' OR '1'='1");
        store.DeleteKey(std::string_view{}); // the empty key, given as a view with no data
        store.SetInt(std::string_view{}, 99);
    }
    {
        RawDb raw(Db());
        // Ten keys and "victim" make 11 rows. The empty key was deleted and written again, so it
        // counts once.
        EXPECT_EQ(raw.Rows("SELECT count(*) FROM settings"),
                  (std::vector<std::vector<std::string>>{{std::to_string(keys.size() + 1)}}));
        // Binding a null pointer as text stores SQL NULL, which SQLite accepts in a TEXT primary
        // key. The view with no data must therefore have been stored as the empty string.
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
    // The literal "" has a data pointer and the view used for writing had none, yet both mean one
    // key. It holds 99, not the 17 that the loop gave it first.
    EXPECT_EQ(store.GetInt("", -1), 99);
    EXPECT_FALSE(store.HasKey("nul")) << "a key is not cut at a NUL byte";
    EXPECT_TRUE(Errors().empty());
}

// For each case the damaged bytes are built first and then planted in an emptied folder. The store
// must move them aside unchanged, say so in one error line, start from defaults and work normally
// on the new file, in this session and the next.
TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideKeptAndPlayStartsFromDefaults) {
    // Each case makes the bytes of a damaged file and, where it has one, of the WAL journal beside it.
    struct Case {
        const char* name;
        std::function<void(Bytes& outFile, Bytes& outWal)> make;
    };
    // Makes a table with the right name and the wrong columns. In WAL mode the table and its row
    // are still in the journal, so the main file alone does not show the trouble.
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
             // The header is intact and describes a database larger than what is left, so the
             // later pages it refers to are gone.
             file = real.substr(0, real.size() / 2);
         }},
        {"a real header followed by garbage",
         [this](Bytes& file, Bytes&) {
             const Bytes real = RealDatabaseBytes();
             // The first 100 bytes are the SQLite file header. With them kept, the file passes for
             // a database until its pages are read.
             file = real.substr(0, 100) + RandomBytes(real.size() - 100, 4);
         }},
        {"a settings table of another shape", [&](Bytes& file, Bytes& wal) { wrongTable(file, wal, false); }},
        {"a settings table of another shape, still in its journal",
         [&](Bytes& file, Bytes& wal) { wrongTable(file, wal, true); }},
        // Writes find their row through the key's index: played on, a purchase's LengthLevel 2 would land
        // in the renamed row and read back as 1 next session.
        {"a key renamed in the table but not in its index",
         [this](Bytes& file, Bytes&) {
             {
                 RawDb raw(Db());
                 raw.Exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                          "INSERT INTO settings VALUES('Money', 150), ('LengthLevel', 3)");
                 // With 4096-byte pages, page 2 covers bytes 4096 to 8191. The search below relies
                 // on the table starting there. A failed assertion leaves just this lambda, not
                 // the whole test.
                 ASSERT_EQ(raw.Rows("SELECT rootpage FROM sqlite_master WHERE name = 'settings'"),
                           (std::vector<std::vector<std::string>>{{"2"}}));
             }
             file = ReadBytes(Db());
             const size_t at = file.find("LengthLevel", 4096); // in the table's page, before the index's
             ASSERT_LT(at, 8192u);
             // The key has 11 characters, so offset 10 is its last one and the table now says
             // "LengthLevez" while the index still says "LengthLevel". The length is unchanged, so
             // the row itself stays well formed.
             file[at + 10] = 'z';
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied twice: here because building the bytes opens databases in this same folder, and
        // again after it so that nothing but the planted files is there when the store opens.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Bytes damaged, wal;
        c.make(damaged, wal);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Building some cases opens a store with this log; clearing it makes the count of one
        // error below belong to the session under test.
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
        // Fatal, because the lines below index the first element.
        ASSERT_EQ(moved.size(), 1u);
        // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of raw bytes.
        EXPECT_TRUE(ReadBytes(moved[0]) == damaged) << "kept byte for byte";
        if (!wal.empty()) {
            fs::path movedWal = moved[0];
            // Appends to the file name itself; the "/" operator would look for a file inside it.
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
        // The 5 was written to the replacement in the session above, so it must come from the new
        // file.
        EXPECT_EQ(store.GetInt("Money", 0), 5);
        EXPECT_EQ(DamagedFiles().size(), 1u);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

// The names of moved files carry a time stamp, so they can collide. Decoys occupy the names for
// the current second and the three after it, and two damaged files are then moved in quick
// succession, which can also make them compete with each other for a name.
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
    // Different seeds give different contents, so each file can be recognised after the move
    // whatever name it was given.
    const Bytes first = RandomBytes(3000, 10), second = RandomBytes(3000, 11);
    for (const Bytes& damaged : {first, second}) {
        WriteBytes(Db(), damaged);
        SettingsStore store;
        EXPECT_TRUE(store.Open(dir_, log_));
    }

    for (const auto& [path, bytes] : decoys) EXPECT_EQ(ReadBytes(path), bytes) << path;
    std::vector<Bytes> kept;
    for (const fs::path& path : DamagedFiles()) kept.push_back(ReadBytes(path));
    // The decoys match the same name prefix and are counted too: 4 of them and 2 moved files make
    // 6.
    EXPECT_EQ(kept.size(), decoys.size() + 2);
    // Exactly one copy of each: zero would mean it was lost or overwritten, two that it was kept
    // twice.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), first), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), second), 1);
    EXPECT_EQ(Errors().size(), 2u);
}

// Plants values that SetInt could not have written and reads each through its range. A number is
// brought into range, text and blobs give the default, and a value that had to be changed is
// reported once, however often it is read.
TEST_F(SettingsStoreTest, ValuesAnEditedFileHoldsAreReadIntoRangeAndEachChangeNamedOnce) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // A range of [kMin, kMax] is the plain read.
    struct Case {
        const char* key;
        const char* stored; // as SQL
        // The range passed to GetInt, both ends included: 300 in 1 to 300 is used as it is and
        // gets no line, while 600 becomes 300 and gets one.
        int lowest, highest;
        int expected;
        const char* named; // what the one error line quotes, or nothing when the value is used as it is
    };
    // Bringing into 32 bits and into the range is one step for the reader: 1099511627776 with 1 to
    // 300 is described as beyond 32 bits, yet the line ends with 300, the value returned, and not
    // with 2147483647. A fraction loses its part after the point, so 2.5 reads as 2.
    const std::vector<Case> cases = {
        {"big", "1099511627776", kMin, kMax, kMax, "holds 1099511627776, beyond 32 bits; read as 2147483647"},
        {"small", "-1099511627776", kMin, kMax, kMin, "beyond 32 bits; read as -2147483648"},
        {"justOver", "2147483648", kMin, kMax, kMax, "holds 2147483648, beyond 32 bits"},
        {"justUnder", "-2147483649", kMin, kMax, kMin, "holds -2147483649, beyond 32 bits"},
        {"max", "2147483647", kMin, kMax, kMax, nullptr},
        {"hugeReal", "1e30", kMin, kMax, kMax, "not an integer; read as 2147483647"},
        {"tinyReal", "-1e30", kMin, kMax, kMin, "not an integer; read as -2147483648"},
        {"inRange", "42", kMin, kMax, 42, nullptr},
        {"fraction", "2.5", 0, 10, 2, "holds 2.5, not an integer; read as 2"},
        {"belowRange", "-1", 0, 100, 0, "holds -1, outside 0 to 100; read as 0"},
        {"aboveRange", "600", 1, 300, 300, "holds 600, outside 1 to 300; read as 300"},
        {"wideAndAbove", "1099511627776", 1, 300, 300, "holds 1099511627776, beyond 32 bits; read as 300"},
        {"atTheEdge", "300", 1, 300, 300, nullptr},
        {"text", "'lots'", 0, 100, 7, "holds the text \"lots\", not a number; read as 7"},
        {"blob", "x'00ff10'", kMin, kMax, 7, "holds a blob of 3 bytes; read as 7"},
    };
    {
        RawDb raw(Db());
        // An INTEGER column in SQLite is a preference, not a check: 2.5, 1e30, text and blobs that
        // cannot become integers without loss are stored as they are. That is how such values get
        // past the game's own schema.
        std::string sql = "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
        for (const Case& c : cases)
            sql += "INSERT INTO settings VALUES ('" + std::string(c.key) + "', " + c.stored + ");";
        ASSERT_EQ(raw.Exec(sql), SQLITE_OK);
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    // The second pass must give the same results and add no lines.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            // The 7 is the default. It differs from the bounds in the table, so a result of 7 can
            // only mean that the stored value was not used.
            EXPECT_EQ(store.GetInt(c.key, 7, c.lowest, c.highest), c.expected);
            if (c.lowest == kMin && c.highest == kMax) {
                // The read without a range must agree with the read over the whole of int.
                EXPECT_EQ(store.GetInt(c.key, 7), c.expected);
            }
        }
    }
    // One line for each changed value, though each was read four times.
    std::vector<std::string> errors = Errors();
    size_t named = 0;
    for (const Case& c : cases) {
        if (!c.named) continue;
        ++named;
        // Key and path are part of the match, so a line about one key cannot satisfy the
        // expectation for another.
        const std::string prefix = "Settings key \"" + std::string(c.key) + "\" in " + Db().string() + " ";
        const auto count = std::count_if(errors.begin(), errors.end(), [&](const std::string& line) {
            return line.starts_with(prefix) && line.find(c.named) != std::string::npos;
        });
        EXPECT_EQ(count, 1) << c.key << "\n" << testing::PrintToString(errors);
    }
    // Twelve of the fifteen cases carry a text. An equal total means that the three sound values,
    // and nothing else, went unmentioned.
    EXPECT_EQ(errors.size(), named) << testing::PrintToString(errors);
    EXPECT_FALSE(store.HasKey("text")) << "text is no value";

    // Written again, a key is sound: the next session reads it without a word.
    store.SetInt("aboveRange", 12);
    store.SetInt("text", 3);
    // The same object is closed and opened again, which drops what it remembered; the reads below
    // come from the file.
    store.Close();
    log_.ClearLines();
    ASSERT_TRUE(store.Open(dir_, log_));
    EXPECT_EQ(store.GetInt("aboveRange", 1, 1, 300), 12);
    EXPECT_EQ(store.GetInt("text", 0, 0, 100), 3);
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
}

// A folder that cannot be made must not stop play: reads, writes and deletes go on in memory and
// one line says so.
TEST_F(SettingsStoreTest, WithoutAWritableFolderValuesStayInMemoryAndOneLineSaysSo) {
    WriteBytes(dir_ / "plain-file", "a file where the data folder's parent should be");
    // A folder cannot be created below a plain file, whoever runs the test. Removing write
    // permission would not stop an administrator account.
    const fs::path dataDir = dir_ / "plain-file" / "data";
    SettingsStore store;
    EXPECT_FALSE(store.Open(dataDir, log_));
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("Money", 30);
    store.SetInt("Level", 2);
    store.DeleteKey("Level");
    // Save has no file to write to here; the count of one error below shows that it adds no
    // complaint of its own.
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

// A failed write must not be lost: the value stays readable, the failure is named once, and a
// later successful write or Save carries it to the file. It is tried with a changed value and then
// with a deletion.
TEST_F(SettingsStoreTest, FailedWriteIsLoggedStillReadAndWrittenLater) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    store.SetInt("Money", 1);
    store.SetInt("Gone", 1);
    RawDb other(Db());
    // Without this wait the first two writes could still be under way when the lock is taken:
    // either the lock would be refused or those writes would fail and add errors.
    store.WaitForWrites(); // they commit off the main thread

    // Another connection holds the write lock, so the store's writes fail as on a full disk.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    store.SetInt("Money", 50);
    EXPECT_EQ(store.GetInt("Money", 0), 50);
    // The failure happens when the write is tried, so the error can be counted on only after
    // waiting.
    store.WaitForWrites();
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Money\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(Db().string()), std::string::npos) << errors[0];
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    store.SetInt("Level", 2); // the next write that succeeds brings the file up to date
    store.WaitForWrites();
    EXPECT_EQ(Errors().size(), 1u);
    // Level's own write succeeded and took the refused Money along: 50 is in the file although
    // Money was not set again.
    EXPECT_EQ(other.Rows("SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"Gone", "1"}, {"Level", "2"}, {"Money", "50"}}));

    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    store.DeleteKey("Gone");
    EXPECT_FALSE(store.HasKey("Gone"));
    store.WaitForWrites();
    errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("\"Gone\""), std::string::npos) << errors[1];
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    // Nothing waits between this call and the rows read below, so Save itself must return with the
    // pending deletion in the file.
    store.Save(); // so does Save
    EXPECT_EQ(Errors().size(), 2u);

    EXPECT_EQ(other.Rows("SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"Level", "2"}, {"Money", "50"}}));
}

// Inside a transaction the store's reads see each write at once while the file changes when the
// outermost scope ends. Keeping the file at its old state until then means a kill halfway cannot
// leave money spent without the thing bought.
TEST_F(SettingsStoreTest, TheWritesOfATransactionReachTheFileTogetherWhenTheOutermostEnds) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_, log_));
    store.SetInt("Money", 300);
    RawDb other(Db());
    // Waits for the writes made so far, which commit off the main thread.
    const auto stored = [&] {
        store.WaitForWrites();
        return other.Rows("SELECT key, value FROM settings ORDER BY key");
    };
    using Rows = std::vector<std::vector<std::string>>;
    {
        SettingsStore::Transaction purchase(store);
        store.SetInt("Money", 250);
        {
            SettingsStore::Transaction inner(store);
            store.SetInt("LengthLevel", 2);
        }
        EXPECT_EQ(stored(), (Rows{{"Money", "300"}})) << "an inner transaction commits nothing";
        store.SetInt("Length", 2);
        store.SetInt("Gone", 1);
        // Set and deleted within one transaction, the key leaves no row behind; it is missing from
        // the rows after the commit.
        store.DeleteKey("Gone");
        EXPECT_EQ(store.GetInt("Length", 1), 2) << "reads see the writes at once";
        EXPECT_EQ(stored(), (Rows{{"Money", "300"}}));
    }
    EXPECT_EQ(stored(), (Rows{{"Length", "2"}, {"LengthLevel", "2"}, {"Money", "250"}}));

    // A transaction the file refuses is named with its keys, and the next write brings the file up to date.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    {
        SettingsStore::Transaction refused(store);
        store.SetInt("Income", 3);
        store.SetInt("IncomeLevel", 2);
    }
    store.WaitForWrites();
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Both keys stand in one line: the transaction fails as a unit, so it is reported as one.
    EXPECT_NE(errors[0].find("keys \"Income\", \"IncomeLevel\""), std::string::npos) << errors[0];
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    {
        SettingsStore::Transaction everything(store);
        // This also covers the two refused keys still waiting to be written. Had they been applied
        // after the deletion, the file would hold more than Level.
        store.DeleteAll();
        store.SetInt("Level", 5);
    }
    EXPECT_EQ(stored(), (Rows{{"Level", "5"}}));
    EXPECT_EQ(Errors().size(), 1u);
}

// Both stores live in one process, so the claim on the folder must hold between two objects and
// not just between two programs. The second may be used like any other, but what it writes must
// not reach the file.
TEST_F(SettingsStoreTest, ASecondStoreOnTheSameFolderFindsItInUseAndTouchesNothing) {
    SettingsStore first;
    ASSERT_TRUE(first.Open(dir_, log_));
    first.SetInt("Current_Level", 10);
    first.WaitForWrites(); // it commits off the main thread
    {
        SettingsStore second;
        EXPECT_FALSE(second.Open(dir_, log_));
        EXPECT_EQ(second.GetMode(), SettingsStore::Mode::InUse);
        EXPECT_FALSE(second.IsPersistent());
        EXPECT_FALSE(second.HasKey("Current_Level")) << "nothing was read";
        second.SetInt("Current_Level", 9);
        second.Save();
    }
    RawDb raw(Db());
    // The row still says 10, not the 9 set on the second store. A plain SQLite connection can read
    // while the first store holds the folder.
    EXPECT_EQ(raw.Rows("SELECT value FROM settings WHERE key = 'Current_Level'"),
              (std::vector<std::vector<std::string>>{{"10"}}));
    // The object stays alive to the end of the test, so it is Close and not the destructor that
    // lets the next store in.
    first.Close();
    SettingsStore after;
    EXPECT_TRUE(after.Open(dir_, log_)) << "closing releases the folder";
    EXPECT_EQ(after.GetMode(), SettingsStore::Mode::File);
    EXPECT_EQ(after.GetInt("Current_Level", 0), 10);
    // Finding the folder in use is not logged as an error.
    EXPECT_TRUE(Errors().empty());
}

// A store file whose progress lives in its WAL journal, as a kill leaves it: "Money" written 1 to 5, one
// commit each. Gives the main file's and the journal's bytes.
std::pair<Bytes, Bytes> JournalOfFiveCommits(const fs::path& db) {
    RawDb raw(db);
    EXPECT_EQ(raw.Exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
    EXPECT_EQ(raw.Exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)"), SQLITE_OK);
    // Each statement commits by itself. With the table's creation as commit 0, commit n in the
    // journal is the one that set Money to n, which the tests below use to aim their damage.
    for (int money = 1; money <= 5; ++money)
        EXPECT_EQ(raw.Exec("INSERT OR REPLACE INTO settings VALUES ('Money', " + std::to_string(money) + ")"),
                  SQLITE_OK);
    // Read while the connection is open, before closing folds the journal into the file.
    return {ReadBytes(db), ReadBytes(fs::path(db.string() + "-wal"))};
}

// Tells real damage from the trace of a kill. A bad spot with further commits behind it, or a bad
// header, loses finished progress and is reported with the files kept; an unfinished last commit
// is normal, so play goes on from the one before without a word.
TEST_F(SettingsStoreTest, ADamagedJournalIsKeptAsideWithItsMainFileAndNamedAndACutOneIsNot) {
    struct Case {
        const char* name;
        std::function<void(Bytes& journal)> damage;
        // The last commit that can still be replayed. With a bad header that is none, not even the
        // table's creation, so the read gives the default of 0.
        int money;         // what play goes on from
        const char* named; // in the one error line, or nothing
    };
    const std::vector<Case> cases = {
        {"a header that does not check out", [](Bytes& j) { j[16] = static_cast<char>(j[16] ^ 0x5a); }, 0,
         "its header does not check out"},
        {"a damaged page in the commit of 3",
         [](Bytes& j) {
             // The first frame after the commit of 2 (the table's creation is the first commit).
             const size_t frame = wal::CommitFrames(j).at(2) + 1;
             // One flipped bit in the page breaks its frame's checksum. Each checksum in a journal
             // builds on the one before, so commits 3, 4 and 5 are all out of reach: 3 lost
             // commits, and play goes on from 2.
             j[wal::FrameAt(j, frame) + wal::kFrameHeader + 200] ^= 0x01;
         },
         2, "3 commits after it cannot be replayed"},
        {"the last commit cut short, as a kill leaves it", [](Bytes& j) { j.resize(j.size() - 1000); }, 4,
         nullptr},
        {"the last commit's page never written",
         [](Bytes& j) {
             // The frame header stays and the page after it becomes zeros, so its checksum fails.
             // No commit follows it, which is what sets this case apart from the damaged page
             // above.
             const size_t last = wal::CommitFrames(j).back();
             std::fill(j.begin() + static_cast<std::ptrdiff_t>(wal::FrameAt(j, last) + wal::kFrameHeader),
                       j.end(), '\0');
         },
         4, nullptr},
        {"whole", [](Bytes&) {}, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The bytes are taken from a journal made in this folder, and the folder is then emptied
        // so that the store finds the planted pair and nothing else.
        auto [main, journal] = JournalOfFiveCommits(Db());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.damage(journal);
        WriteBytes(Db(), main);
        WriteBytes(dir_ / "settings.db-wal", journal);
        log_.ClearLines();
        {
            SettingsStore store;
            ASSERT_TRUE(store.Open(dir_, log_));
            EXPECT_EQ(store.GetInt("Money", 0), c.money);
            // A write after recovery shows that the store can go on from the recovered state; the
            // second session below reads it back.
            store.SetInt("Level", 2);
        }
        const std::vector<fs::path> kept = DamagedFiles();
        const std::vector<std::string> errors = Errors();
        // For a journal that is whole or merely cut short, nothing may be moved and nothing
        // logged.
        if (!c.named) {
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        const fs::path keptJournal = kept[0].string() + "-wal";
        EXPECT_TRUE(ReadBytes(keptJournal) == journal) << "the journal is kept byte for byte";
        EXPECT_TRUE(ReadBytes(kept[0]) == main) << "beside the main file it belongs to";
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find("Settings journal " + Db().string() + "-wal is damaged"), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(keptJournal.string()), std::string::npos) << errors[0];

        // The store goes on working, and opening it again finds nothing more to say.
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        EXPECT_EQ(store.GetInt("Money", 0), c.money);
        EXPECT_EQ(store.GetInt("Level", 1), 2);
        EXPECT_EQ(Errors().size(), 1u);
        EXPECT_EQ(DamagedFiles().size(), 1u);
    }
}

// Progress of three won levels in a file made by another hand: the game's keys in a table of another
// schema, or in the game's table with something beside it.
const char* kThreeLevels =
    "INSERT INTO settings(key, value) VALUES ('Money', 150), ('Level', 4), ('Current_Level', 3)";

// The planted files are sound databases whose schema would change or refuse some of the game's
// writes. Each must be kept aside whole, its three values copied into a new table of the game's
// own, and one line must name what was wrong with the schema.
TEST_F(SettingsStoreTest, AFileOfAnotherSchemaIsMovedAsideAndItsValuesCarriedIntoTheGamesOwnTable) {
    // The game's own table as a starting point; cases add a trigger or a view to it, so that the
    // table itself is not what differs.
    const std::string own = "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    // A recursive count with no limit: a statement that runs it does not finish by itself.
    const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT count(*) FROM c;";
    struct Case {
        const char* name;
        // Joined directly to the insert of the three values, so each must end with a semicolon.
        std::string schema; // SQL run before the values go in
        const char* named;  // in the one error line
    };
    const std::vector<Case> cases = {
        // Each of these would drop or bend the game's writes without a word.
        {"a trigger that ignores updates",
         own + "CREATE TRIGGER keep BEFORE UPDATE ON settings BEGIN SELECT RAISE(IGNORE); END;",
         "a trigger \"keep\""},
        {"a trigger that rewrites Level",
         own + "CREATE TRIGGER bend AFTER UPDATE ON settings WHEN new.key = 'Money' "
               "BEGIN UPDATE settings SET value = 1 WHERE key = 'Level'; END;",
         "a trigger \"bend\""},
        {"a trigger that never ends",
         own + "CREATE TRIGGER endless AFTER UPDATE ON settings BEGIN " + endless + " END;",
         "a trigger \"endless\""},
        {"a key without case",
         "CREATE TABLE settings(key TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER NOT NULL);",
         "COLLATE NOCASE"},
        {"a key of another collation",
         "CREATE TABLE settings(key TEXT COLLATE RTRIM PRIMARY KEY, value INTEGER NOT NULL);",
         "COLLATE RTRIM"},
        {"a check",
         "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL CHECK (value < 1000));",
         "CHECK"},
        // These were moved aside as damaged, and play started from defaults.
        {"a column more", "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT);",
         "note TEXT"},
        {"a value of type INT", "CREATE TABLE settings(key TEXT PRIMARY KEY, value INT NOT NULL);",
         "value INT"},
        {"a view beside", own + "CREATE VIEW everything AS SELECT * FROM settings;", "a view \"everything\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.ClearLines();
        {
            RawDb raw(Db());
            // The planted triggers fire on updates and these are inserts, so even the endless one
            // does not run here. The insert names its columns, which lets it fit the table with
            // one column more.
            ASSERT_EQ(raw.Exec(c.schema + kThreeLevels), SQLITE_OK);
        }
        const Bytes bent = ReadBytes(Db());
        {
            SettingsStore store;
            ASSERT_TRUE(store.Open(dir_, log_));
            EXPECT_EQ(store.GetMode(), SettingsStore::Mode::File);
            EXPECT_EQ(store.GetInt("Money", 0), 150);
            EXPECT_EQ(store.GetInt("Level", 1), 4);
            EXPECT_EQ(store.GetInt("Current_Level", 0), 3);
            // The writes are picked to fail in the planted tables: 1500 breaks the check below
            // 1000, "money" would share a row with "Money" where case is ignored, and updating
            // existing keys would fire the triggers.
            store.SetInt("Money", 1500);
            store.SetInt("money", 1);
            {
                SettingsStore::Transaction won(store);
                store.SetInt("Current_Level", 4);
                store.SetInt("Level", 5);
            }
        }
        const std::vector<fs::path> moved = DamagedFiles();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(ReadBytes(moved[0]) == bent) << "kept byte for byte";
        std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_TRUE(errors[0].starts_with("Settings file " + Db().string() + " is not the game's own table"))
            << errors[0];
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("moved it to " + moved[0].string() + " and carried its 3 values"),
                  std::string::npos)
            << errors[0];

        RawDb raw(Db());
        // One table and the index SQLite makes for its TEXT primary key: no trigger or view was
        // carried over.
        EXPECT_EQ(raw.Rows("SELECT type, name FROM sqlite_master ORDER BY name"),
                  (std::vector<std::vector<std::string>>{{"table", "settings"},
                                                         {"index", "sqlite_autoindex_settings_1"}}));
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        EXPECT_EQ(store.GetInt("Money", 0), 1500);
        EXPECT_EQ(store.GetInt("money", 0), 1);
        EXPECT_EQ(store.GetInt("Level", 1), 5);
        EXPECT_EQ(store.GetInt("Current_Level", 0), 4);
        EXPECT_EQ(Errors().size(), 1u) << "the new file is the game's own";
    }
}

// Here the file is sound when opened and is changed under the running store. The store must notice
// that a write was not kept, or did not end, then stop writing for the session while play goes on
// from memory.
TEST_F(SettingsStoreTest, AWriteTheFileBendsOrThatNeverEndsIsNamedAndTheSessionGoesOnReadOnly) {
    // What another program does to the file while the game plays on it.
    struct Case {
        const char* name;
        const char* sql;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"a trigger that rewrites Level",
         "CREATE TRIGGER bend AFTER UPDATE ON settings BEGIN UPDATE settings SET value = 1 WHERE key = "
         "'Level'; END",
         "did not keep key \"Level\" as written"},
        {"a trigger that ignores the write",
         "CREATE TRIGGER keep BEFORE UPDATE ON settings BEGIN SELECT RAISE(IGNORE); END",
         "did not keep key \"Money\" as written"},
        {"a trigger that never ends",
         "CREATE TRIGGER endless AFTER UPDATE ON settings BEGIN WITH RECURSIVE c(x) AS "
         "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c; END",
         "ran past its time limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.ClearLines();
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        store.SetInt("Money", 150);
        store.SetInt("Level", 4);
        // The rows must exist before the trigger is added: the triggers fire on updates, so the
        // next write of Money has to be an update and not a first insert.
        store.WaitForWrites();
        RawDb other(Db());
        ASSERT_EQ(other.Exec(c.sql), SQLITE_OK);

        // One write of Money sets off each trigger. In the first case the key that goes wrong is
        // Level, which this write did not touch, so checking the written key alone would miss it.
        store.SetInt("Money", 200);
        store.WaitForWrites();
        EXPECT_EQ(store.GetMode(), SettingsStore::Mode::ReadOnly);
        std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find("key \"Money\" to " + Db().string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("nothing more is saved this session"), std::string::npos) << errors[0];

        // Play goes on from memory; nothing more is tried, and closing (the game's exit) returns.
        store.SetInt("Level", 5);
        EXPECT_EQ(store.GetInt("Money", 0), 200);
        EXPECT_EQ(store.GetInt("Level", 1), 5);
        store.Close();
        EXPECT_EQ(Errors().size(), 1u) << testing::PrintToString(Errors());
        // Level is 4, not the 1 the trigger sets, and Money is 150, not 200: the bad write was
        // undone as a whole, and closing did not try again.
        EXPECT_EQ(other.Rows("SELECT key, value FROM settings ORDER BY key"),
                  (std::vector<std::vector<std::string>>{{"Level", "4"}, {"Money", "150"}}))
            << "the file holds the last write it kept";
    }
}

// The planted file has the right schema and readable values, so reading alone does not reveal the
// problem. The values must be carried into a file that accepts writes.
TEST_F(SettingsStoreTest, AFileThatCanBeReadButRefusesEveryWriteIsMovedAsideAndItsValuesCarried) {
    {
        RawDb raw(Db());
        ASSERT_EQ(
            raw.Exec("PRAGMA journal_mode=WAL; CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER "
                     "NOT NULL);" +
                     std::string(kThreeLevels)),
            SQLITE_OK);
    }
    // The header's write version: a version of SQLite to come, which this one may only read.
    Bytes file = ReadBytes(Db());
    file[18] = 3;
    WriteBytes(Db(), file);
    // The first session reads 150 and writes 151; the second must read 151, which proves that the
    // write landed. One moved file and one error in total show that the second session found
    // nothing left to repair.
    for (int session = 0; session < 2; ++session) {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_, log_));
        EXPECT_EQ(store.GetMode(), SettingsStore::Mode::File);
        EXPECT_EQ(store.GetInt("Money", 0), 150 + session);
        EXPECT_EQ(store.GetInt("Level", 1), 4);
        store.SetInt("Money", 151);
    }
    const std::vector<fs::path> moved = DamagedFiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadBytes(moved[0]) == file) << "kept byte for byte";
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(Db().string() + " can be read but refuses every write; moved it to " +
                             moved[0].string() + " and carried its 3 values into a new one"),
              std::string::npos)
        << errors[0];
}

// The same test runs once per way of writing; the flag states the one difference the test may rely
// on.
struct WriterCase {
    const char* name;
    SettingsWriter::Run run;
    bool committedOnReturn; // a write is in the file when the call that made it returns
};

// GoogleTest finds this by the argument's type and uses it in its messages; without it the struct
// would be printed as raw bytes.
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsWriterTest : public SettingsStoreTest, public ::testing::WithParamInterface<WriterCase> {};

// Plays a fixed mix of actions on the store and on a plain map, then compares the file with the
// map. Besides the final rows it counts commits in the journal, which shows that actions are
// neither merged nor split, and it ends by dropping the store with writes possibly still waiting.
TEST_P(SettingsWriterTest, WritesLandInTheirOrderOneCommitPerActionAndNoneIsLostByClosing) {
    const WriterCase c = GetParam();
    using Rows = std::vector<std::vector<std::string>>;
    // Counts the commits recorded in the journal now, so two calls can be compared as long as the
    // journal is not emptied between them.
    const auto journalCommits = [this] {
        return wal::CommitFrames(ReadBytes(dir_ / "settings.db-wal")).size();
    };
    // Its order by key bytes is the order SQLite gives a TEXT key by default, so its rows compare
    // directly with the query's. A key first used through [] starts at 0.
    std::map<std::string, int> model; // what the game has written
    const auto modelRows = [&] {
        Rows rows;
        for (const auto& [key, value] : model) rows.push_back({key, std::to_string(value)});
        return rows;
    };
    {
        SettingsStore store(c.run);
        ASSERT_TRUE(store.Open(dir_, log_));
        RawDb other(Db());
        const auto stored = [&] { return other.Rows("SELECT key, value FROM settings ORDER BY key"); };
        store.WaitForWrites();
        // The baseline after opening, so that commits made by opening itself are not counted as
        // actions.
        const size_t opened = journalCommits();

        // One key written over and over, others set and deleted between, and purchase-like transactions:
        // any write done out of order, or dropped, leaves the file other than the game left it.
        int actions = 0;
        // Of 60 rounds, 12 are transactions, 4 are single deletes (10, 21, 32 and 43) and the rest
        // write Money. Rounds 10 and 21 delete keys that are absent, so 58 commits are expected.
        for (int i = 0; i < 60; ++i) {
            const std::string key = std::string("k").append(std::to_string(i % 7));
            if (i % 5 == 4) {
                SettingsStore::Transaction purchase(store);
                // The compound assignment updates the map and hands its new value to the store, so
                // both get the same number.
                store.SetInt("Money", model["Money"] -= 3);
                store.SetInt(key, model[key] = i);
                // In rounds 14 and 49 the key set just above is k0 itself, so doing the two writes
                // in the wrong order would leave a row behind.
                store.DeleteKey("k0");
                model.erase("k0");
            } else if (i % 11 == 10) {
                store.DeleteKey(key);
                if (model.erase(key) == 0) --actions; // deleting nothing leaves no commit in the journal
            } else {
                store.SetInt("Money", model["Money"] += 10 + i);
                // With the writer on its own thread the file may lag behind here, so the rows are
                // compared after each write for the inline writer alone.
                if (c.committedOnReturn) {
                    EXPECT_EQ(stored(), modelRows()) << "after write " << i;
                }
            }
            ++actions;
            EXPECT_EQ(store.GetInt("Money", 0), model["Money"]) << "reads see every write at once";
        }
        store.WaitForWrites();
        EXPECT_EQ(stored(), modelRows());
        EXPECT_EQ(journalCommits(), opened + actions) << "one commit per action";

        // A refused action is named once the store has waited for it; the next one brings the file up to
        // date.
        ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        // Refused by the lock, then wiped by the DeleteAll that follows; the file must end without
        // a Level row.
        store.SetInt("Level", model["Level"] = 2);
        store.WaitForWrites();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find("\"Level\""), std::string::npos) << Errors()[0];
        ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
        {
            SettingsStore::Transaction everything(store);
            store.DeleteAll();
            model.clear();
            for (int i = 0; i < 8; ++i)
                store.SetInt("k" + std::to_string(i), model["k" + std::to_string(i)] = i);
        }
        // Forty separate writes of one key. Together with k0 to k7 the file must end with 9 rows
        // and Money at 39, the last value.
        for (int i = 0; i < 40; ++i) store.SetInt("Money", model["Money"] = i);
        // Dropped at once: the destructor waits for every write made.
    }
    // Still the one refused action: the writes made after it, including those finished while
    // closing, went through.
    EXPECT_EQ(Errors().size(), 1u) << testing::PrintToString(Errors());
    RawDb raw(Db());
    EXPECT_EQ(raw.Rows("SELECT key, value FROM settings ORDER BY key"), modelRows());
}

// The lambda turns each case's name into part of the test's name, which allows letters, digits and
// underscores, so a case name must not contain spaces.
INSTANTIATE_TEST_SUITE_P(Writers, SettingsWriterTest,
                         ::testing::Values(WriterCase{"OnItsThread", SettingsWriter::Run::OnItsThread, false},
                                           WriterCase{"Inline", SettingsWriter::Run::Inline, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine
