#pragma once
// Commits the settings store's writes to settings.db in the order the game made them, each commit in one
// transaction, on a thread of its own so that no frame waits for the disk; or inline, on the caller's
// thread, where there are no threads. Once the store has opened and checked the file the writer owns the
// connection. Every commit is a transaction that reads back what it wrote before it commits, and every
// statement has a time limit. Error lines of failed commits wait in the writer until the store takes them.
// A commit refused only because another connection holds the file is retried with the next one; any
// other failure (a full disk, a file-size limit, a statement past its time limit, a file that did not keep
// what was written) stops the writer: nothing more is written this session.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/StatementLimit.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsWriter {
public:
    enum class Run {
        OnItsThread, // a commit is queued and the caller goes on
        Inline,      // a commit is done before the call returns
    };
    // A browser build without threads commits inline.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static constexpr Run kDefault = Run::Inline;
#else
    static constexpr Run kDefault = Run::OnItsThread;
#endif

    // What one game action does to the file: first every key deleted (deleteAll), then each key set to its
    // value or, with none, deleted. A commit made alone counts as one write
    // (SNAKEDASH_KILL_AT_WRITE), where the statements of a larger one count each as well.
    struct Commit {
        std::map<std::string, std::optional<int>, std::less<>> keys;
        bool deleteAll = false;
        bool alone = false;
        std::string what; // names it in an error line: "key \"Money\"", "the settings"
    };

    explicit SettingsWriter(Run run = kDefault) : run_(run) {}
    ~SettingsWriter() {
        Detach();
    }
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Takes db, open and checked, holding values (and, under the keys of unread, values that are no 32-bit
    // integer, which reading back skips until they are written), and prepares the writes. On failure
    // returns SQLite's code and leaves db with the caller. killAtWrite: the crash tests'
    // SNAKEDASH_KILL_AT_WRITE (0: never).
    int Attach(sqlite3* db, const std::filesystem::path& file, std::map<std::string, int, std::less<>> values,
               std::set<std::string, std::less<>> unread, long killAtWrite);
    // Waits for every commit, then closes the connection.
    void Detach();
    bool Attached() const {
        return attached_;
    }

    // Queued after every commit before it.
    void Add(Commit commit);
    // A WAL checkpoint into the main file, first rewriting the file if a commit failed; waits for it.
    void Checkpoint();
    // Returns once every commit added so far has been done.
    void Wait();
    // The error lines of the commits done since the last call, oldest first.
    std::vector<std::string> TakeReports();
    bool HasReports() const {
        return hasReports_.load(std::memory_order_relaxed);
    }
    // A failure other than a busy file stopped the writing: the session goes on read-only.
    bool Stopped() const {
        return stopped_.load(std::memory_order_relaxed);
    }
    // Statements and transactions that reached the file since Attach, counted where they land.
    long FileWrites() const {
        return writes_.load(std::memory_order_relaxed);
    }

private:
    struct Job {
        Commit commit;
        bool checkpoint = false;
    };
    void Enqueue(Job job);
    void Loop();
    void Do(const Job& job);
    void Write(const Commit& commit);
    void SaveFile();
    void Apply(const Commit& commit);
    bool Execute(sqlite3_stmt* statement);
    bool WriteValue(const std::string& key, std::optional<int> value);
    bool WriteAll();
    bool ReadBack();
    void Failed(int rc);
    template <class Writes> bool InTransaction(Writes writes, bool countStatements);
    void CloseConnection();
    void Written(bool ok, const std::string& what);
    void CountWrite();
    void Report(std::string line);

    const Run run_;
    bool attached_ = false; // the caller's view: between Attach and Detach

    // The writer's own, touched only by whoever does the jobs.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    StatementLimit limit_{std::chrono::seconds(2)};
    std::filesystem::path file_;
    // What the file holds once every commit done so far has landed: a failed one is rewritten from it.
    std::map<std::string, int, std::less<>> values_;
    // Set when a write failed, so the file lags the game; the next commit or checkpoint rewrites the table.
    bool fileBehind_ = false;
    // Keys whose value in the file is no 32-bit integer, as the store found it: not read back until written.
    std::set<std::string, std::less<>> unread_;
    std::string lastError_;
    bool countStatements_ = false; // each statement of the open transaction counts as a write
    bool lastRetryable_ = false;   // the last failure was a busy file, which the next commit retries
    std::atomic<bool> stopped_{false};
    long killAtWrite_ = 0;
    std::atomic<long> writes_{0}; // written by whoever does the jobs, read by the caller

    // Shared between the caller and the thread.
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    bool busy_ = false, stop_ = false;
    std::vector<std::string> reports_;
    std::atomic<bool> hasReports_{false}; // a hint, read without the lock
    std::thread thread_;
};

} // namespace engine
