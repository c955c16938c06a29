// Bytes as the settings files of a data folder: the first four (big-endian) say
// how many of the rest are settings.db (the low three) and how the files are
// edited once written (the top one: a schema of another hand, a header that
// refuses writes or reads; see Edit), and what follows them is settings.db-wal
// (none when empty). The store opens the folder as the game does, every key of
// the game is read, one key and one purchase (two keys in one transaction) are
// written, and the store closes; then it opens the folder again. Faults:
//   - a store that finds the folder in use (the lock of an earlier open stayed);
//   - an error line that does not name the folder;
//   - a file kept aside as damaged that is not the input's file or journal byte
//     for byte, or a session played read-only that changed either;
//   - after a session that wrote to the file without an error, a second open
//     that does not play from the file, says more than what it read, or reads
//     back any key other than as the first session left it;
//   - a session that played on a file (not read-only) of another schema than
//     the game's own table.
// Every input gets an empty folder, emptied again after it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "engine/core/Log.hpp"
#include "engine/store/SettingsStore.hpp"
#include "fuzz/Fault.hpp"
#include "fuzz/ScratchFolder.hpp"
#include "game/shared/StoredProgress.hpp"

namespace {

using engine::SettingsStore;
using fuzz::Fault;
using game::StoredProgress;

constexpr std::array<StoredProgress::Key, 8> kKeys = {
    StoredProgress::kMoney,       StoredProgress::kLevel,       StoredProgress::kCurrentLevel,
    StoredProgress::kLength,      StoredProgress::kLengthLevel, StoredProgress::kIncome,
    StoredProgress::kIncomeLevel, StoredProgress::kAdsRemoved};

void Write(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fault("cannot write " + file.string());
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files the store keeps aside are the input's own: a main file as it was, a journal as it was (or one
// SQLite began, empty, where there was none).
void CheckKeptAside(const std::filesystem::path& dir, std::string_view file, std::string_view journal) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("settings.db.damaged-", 0) != 0 || name.ends_with("-shm")) continue;
        const std::string kept = Read(entry.path());
        const bool isWal = name.ends_with("-wal");
        const bool same = isWal ? kept == journal || (journal.empty() && kept.empty()) : kept == file;
        if (!same) Fault(name + " is not the " + (isWal ? "journal" : "file") + " it keeps");
    }
}

constexpr const char* kOwnTable = "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

// What another hand may have done to the files, chosen by the top byte of the length: its low three bits
// a schema (a table of another shape, a trigger, a view), its next two the header's write and read
// versions (a SQLite to come).
void Edit(const std::filesystem::path& dir, uint8_t edit) {
    static const char* const kSchemas[] = {
        nullptr,
        "CREATE TRIGGER keep BEFORE UPDATE ON settings BEGIN SELECT RAISE(IGNORE); END",
        "CREATE TRIGGER bend AFTER UPDATE ON settings BEGIN UPDATE settings SET value = 1 WHERE key = "
        "'Level'; END",
        "CREATE TRIGGER endless AFTER INSERT ON settings BEGIN WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
        "SELECT x + 1 FROM c) SELECT count(*) FROM c; END",
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER NOT NULL)",
        "CREATE VIEW IF NOT EXISTS everything AS SELECT * FROM settings",
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INT NOT NULL CHECK (value < 100))",
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT)",
    };
    const std::filesystem::path file = dir / "settings.db";
    if (const char* sql = kSchemas[edit & 7]) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
            // The journal stays a journal: the store is to meet it as another program leaves it.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(db, 0);
            sqlite3_exec(
                db,
                (std::string(kOwnTable).replace(0, 12, "CREATE TABLE IF NOT EXISTS") + "; " + sql).c_str(),
                nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
    for (const auto& [bit, offset] : {std::pair{8, 18}, std::pair{16, 19}}) {
        if (!(edit & bit)) continue;
        std::string bytes = Read(file);
        if (bytes.size() <= static_cast<size_t>(offset)) continue;
        bytes[static_cast<size_t>(offset)] = 3;
        Write(file, bytes);
    }
}

// The schema of the file at path, as type, name and SQL, one row a line.
std::string Schema(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string schema;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name", -1, &statement,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < 3; ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                schema +=
                    (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string(c == 2 ? "\n" : " ");
            }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return schema;
}

// Every key as the game reads it, into its range, and as stored.
std::array<int, 2 * kKeys.size()> ReadAll(const SettingsStore& store) {
    std::array<int, 2 * kKeys.size()> values{};
    for (size_t i = 0; i < kKeys.size(); ++i) {
        values[2 * i] = StoredProgress::Read(store, kKeys[i]);
        values[2 * i + 1] = store.GetInt(kKeys[i].name, kKeys[i].defaultValue);
    }
    return values;
}

// Checks that every error line names the folder; gives the first that is about more than a value read
// into its range, or nothing.
std::string Check(const engine::Log& log, const std::filesystem::path& folder) {
    std::string first;
    for (const engine::LogLine& line : log.Lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        if (line.text.find(folder.string()) == std::string::npos)
            Fault("a store error line without its folder: " + line.text);
        if (first.empty() && line.text.rfind("Settings key ", 0) != 0) first = line.text;
    }
    return first;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder folder("store");
    const std::filesystem::path& dir = folder.Path();

    size_t fileBytes = 0;
    uint8_t edit = 0;
    if (size >= 4) {
        edit = data[0];
        fileBytes = uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
        data += 4;
        size -= 4;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Write(dir / "settings.db", bytes.substr(0, fileBytes));
    if (bytes.size() > fileBytes) Write(dir / "settings.db-wal", bytes.substr(fileBytes));
    Edit(dir, edit);
    // The files as the store meets them.
    const std::string file = Read(dir / "settings.db"), journal = Read(dir / "settings.db-wal");

    std::array<int, 2 * kKeys.size()> left{};
    bool wrote = false;
    {
        engine::Log log;
        log.SetEcho(false);
        SettingsStore store;
        store.Open(dir, log);
        if (store.GetMode() == SettingsStore::Mode::InUse) Fault("the folder is in use by nobody else");
        ReadAll(store);
        const size_t before = log.Lines().size();
        StoredProgress::Write(store, StoredProgress::kCurrentLevel, 7);
        {
            SettingsStore::Transaction purchase(store);
            StoredProgress::Write(store, StoredProgress::kMoney, 250);
            StoredProgress::Write(store, StoredProgress::kLengthLevel, 2);
        }
        left = ReadAll(store);
        // A write that failed says so; only one that reached the file without a word must come back.
        wrote = store.GetMode() == SettingsStore::Mode::File && log.Lines().size() == before;
        const bool readOnly = store.GetMode() == SettingsStore::Mode::ReadOnly;
        const bool played = store.GetMode() == SettingsStore::Mode::File;
        store.Close();
        if (played && Schema(dir / "settings.db") != "table settings " + std::string(kOwnTable) +
                                                         "\nindex sqlite_autoindex_settings_1 NULL\n")
            Fault("a session played on a schema not the game's own:\n" + Schema(dir / "settings.db"));
        Check(log, dir);
        CheckKeptAside(dir, file, journal);
        if (readOnly && (Read(dir / "settings.db") != file || Read(dir / "settings.db-wal") != journal))
            Fault("a session played read-only changed the files");
    }
    {
        engine::Log log;
        log.SetEcho(false);
        SettingsStore store;
        store.Open(dir, log);
        if (store.GetMode() == SettingsStore::Mode::InUse) Fault("the folder is still in use after Close");
        const std::array<int, 2 * kKeys.size()> read = ReadAll(store);
        const std::string said = Check(log, dir);
        if (wrote) {
            if (!said.empty()) Fault("a file written without an error is reported: " + said);
            if (store.GetMode() != SettingsStore::Mode::File)
                Fault("a file written without an error is not played from again");
            for (size_t i = 0; i < read.size(); ++i)
                if (read[i] != left[i])
                    Fault(std::string(kKeys[i / 2].name) + " was left as " + std::to_string(left[i]) +
                          " and reads back as " + std::to_string(read[i]));
        }
    }
    folder.Empty();
    return 0;
}
