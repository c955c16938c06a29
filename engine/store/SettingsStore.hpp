#pragma once
// The persistent store of named 32-bit integers: settings.db (SQLite, WAL journal) in the data folder.
// Reads are served from memory, which is the truth for the game; every write is also committed to the file,
// on its own or with the other writes of its Transaction, by the store's writer: in the order made, off
// the main thread, so that a frame never waits for the disk. Save, Close and the destructor wait for every
// write made before them. One store holds a data folder at a time. Main thread only.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Registration.hpp"
#include "engine/store/FolderLock.hpp"
#include "engine/store/SettingsWriter.hpp"

struct sqlite3;

namespace engine {

class Engine;
class Log;
struct WalCheck;

// Another game holds the data folder, or it cannot be locked (why says why): the session cannot start
// without risking another game's progress.
class FolderInUse : public std::runtime_error {
public:
    explicit FolderInUse(const std::filesystem::path& dataDir, const std::string& why = {});
};

class SettingsStore {
public:
    // Every engine adopts an in-memory store; whoever knows the data folder adopts an opened one in its
    // place.
    static const Registration<Engine> registration;

    // Where the session's values come from and go to.
    enum class Mode {
        Memory,   // never opened, or no file can be used: values last for the session only
        ReadOnly, // the file was read but cannot be written (a read-only folder, a full disk): nothing is
                  // written
        File,     // every write is committed to the file
        InUse,    // another store holds the data folder: nothing was read, nothing is written
        Unlocked, // the data folder cannot be locked (LockError says why): nothing was read or written
    };

    // Writes made while one is alive reach the file together, in one transaction committed when the
    // outermost ends, so that a kill never splits one game action. Reads see each write at once.
    class Transaction {
    public:
        explicit Transaction(SettingsStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        SettingsStore& store_;
    };

    // Until Open the store keeps its values in memory only, without logging. run: where its writer commits.
    explicit SettingsStore(SettingsWriter::Run run = SettingsWriter::kDefault) : writer_(run) {}
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens dataDir/settings.db, creating the folder and the file when missing (closing any file open
    // before), and locks the folder for as long as it stays open. A folder held by another store, or that
    // cannot be locked, is left untouched (Mode::InUse, Mode::Unlocked). A file that cannot be opened or is
    // damaged is moved aside, kept, and play starts from defaults; one whose schema is not the game's own,
    // or that can be read but refuses every write, is moved aside and its values carried into a new file;
    // a damaged WAL journal is kept aside with a copy of its main file, and play goes on from what SQLite
    // replays; a file that cannot be written here (a read-only folder or file system) is played read-only;
    // a settings name that is no regular file (a folder, a FIFO) is left be; when no file can be used the
    // store keeps values in memory for the session. Each such event but InUse and Unlocked is one error
    // line on log, which must outlive the store. Returns true when writes reach a file.
    bool Open(const std::filesystem::path& dataDir, Log& log);
    // Saves, then closes the file and releases the folder; the store is empty and in memory only until the
    // next Open.
    void Close();

    // The stored value (clamped to the 32-bit limits if the file holds more), or defaultValue when absent
    // (a value that is not a number reads as absent).
    int GetInt(std::string_view key, int defaultValue) const;
    // The same brought into [lowest, highest]. A stored value that had to be changed, here or by the
    // reading above, is named in one error line, the first time it is read.
    int GetInt(std::string_view key, int defaultValue, int lowest, int highest) const;
    // Seen by every later read at once; a write that fails on disk is logged (by the next call that passes
    // on the writer's reports) and still read back this session.
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Forces everything into the main file (a WAL checkpoint), first retrying any write that failed; returns
    // once it is done.
    void Save();
    // Returns once every write made so far has been committed, or has failed and been logged.
    void WaitForWrites();
    // Logs the error lines of the writes that failed since the last call; cheap when there are none. The
    // engine calls it every frame; every write and Save do too.
    void PassOnReports();

    // ReadOnly once the writer stopped on a failed write (a full disk, a file-size limit, a statement past
    // its time limit, a file that did not keep a write).
    Mode GetMode() const { return mode_ == Mode::File && writer_.Stopped() ? Mode::ReadOnly : mode_; }
    // Why the folder could not be locked, in Mode::Unlocked.
    const std::string& LockError() const { return lockError_; }
    // True while writes go to a file rather than only to memory.
    bool IsPersistent() const { return writer_.Attached(); }
    // dataDir/settings.db after Open, empty before.
    const std::filesystem::path& FilePath() const { return file_; }
    // Statements and transactions that reached the file since Open, counted by the writer as they land:
    // a host that keeps a copy of the file elsewhere (a browser's IndexedDB) copies it again when this grows.
    long FileWrites() const { return writer_.FileWrites(); }

private:
    struct OpenResult;
    OpenResult OpenKeepingDamagedJournal();
    bool PlayReadOnly(const std::string& whyNotWritable);
    bool ReplaceDamaged(const std::string& damage);
    bool CarryIntoNewFile(const std::string& why);
    using Values = std::map<std::string, int, std::less<>>;
    // carried: values for a new file, written into it when it is made.
    OpenResult OpenFile(const std::filesystem::path& file, const Values* carried = nullptr);
    int WriteCarried(const Values& values);
    OpenResult OpenReadOnly(const std::filesystem::path& file, bool& outWithoutJournal);
    int Load(sqlite3* db);
    std::filesystem::path CopyAside(std::string& outError) const;
    void ReportJournal(const WalCheck& journal, const std::filesystem::path& kept,
                       const std::string& keepError);
    void CloseDatabase();
    void Commit(SettingsWriter::Commit commit);
    void CommitPending();
    void Report(const std::string& line) const;
    void ReportRead(std::string_view key, const std::string& stored, int readAs) const;

    std::map<std::string, int, std::less<>> values_;
    // Keys whose stored value was not a 32-bit integer, with what the file held, until written again.
    std::map<std::string, std::string, std::less<>> unsound_;
    mutable std::set<std::string, std::less<>> reported_;
    std::filesystem::path file_;
    Log* log_ = nullptr;
    Mode mode_ = Mode::Memory;
    FolderLock lock_;
    std::string lockError_;
    // Only while opening: once checked, the connection is the writer's.
    sqlite3* db_ = nullptr;
    SettingsWriter writer_;
    // The writes of the open transactions, by key (no value: deleted), and whether every key was deleted.
    int openTransactions_ = 0;
    std::map<std::string, std::optional<int>, std::less<>> pending_;
    bool pendingDeleteAll_ = false;
    // For the crash tests: SNAKEDASH_KILL_AT_WRITE=k kills the process right after its k-th write.
    long killAtWrite_ = 0;
};

// The engine's settings store.
SettingsStore& Settings(Engine& engine);

} // namespace engine
