#pragma once
// The persistent store of named 32-bit integers: settings.db (SQLite, WAL journal) in the data folder.
// Reads are served from memory; every write is also committed to the file at once, in its own transaction.
// Main thread only.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

class SettingsStore {
public:
    // Until Open the store keeps its values in memory only, without logging.
    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens dataDir/settings.db, creating the folder and the file when missing (closing any file open
    // before). A file that cannot be opened or is damaged is moved aside, kept, and play starts from
    // defaults; when no file can be used the store keeps values in memory for the session. Each such event is
    // one error line on log, which must outlive the store. Returns true when writes reach a file.
    bool Open(const std::filesystem::path& dataDir, Log& log);
    // Saves, then closes the file; the store is empty and in memory only until the next Open.
    void Close();

    // The stored value (clamped to the 32-bit limits if the file holds more), or defaultValue when absent.
    int GetInt(std::string_view key, int defaultValue) const;
    // Seen by every later read at once; a write that fails on disk is logged and still read back this
    // session.
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Forces everything into the main file (a WAL checkpoint), first retrying any write that failed.
    void Save();

    // True while writes go to a file rather than only to memory.
    bool IsPersistent() const { return db_ != nullptr; }
    // dataDir/settings.db after Open, empty before.
    const std::filesystem::path& FilePath() const { return file_; }

private:
    struct OpenResult;
    OpenResult OpenFile(const std::filesystem::path& file);
    void CloseDatabase();
    static void BindKey(sqlite3_stmt* statement, std::string_view key);
    bool Execute(sqlite3_stmt* statement);
    bool WriteValue(std::string_view key, int value);
    bool WriteAll();
    void Written(bool ok, std::string_view what);
    void Report(const std::string& line);

    std::map<std::string, int, std::less<>> values_;
    std::filesystem::path file_;
    Log* log_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    // Set when a write failed, so the file lags memory; the next write or Save rewrites the whole table.
    bool fileBehind_ = false;
    std::string lastError_;
};

} // namespace engine
