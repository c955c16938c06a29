/*
 * Keeps a settings table in an SQLite file in step with values changed elsewhere, and turns failed
 * writes into report lines for the caller to collect. A commit passes from Add through Enqueue and
 * Do to Write, and its outcome ends in Written. Do runs on the writer's thread under
 * Run::OnItsThread, otherwise inside the caller's own call. The mutex guards the queue, the busy
 * and stop flags and the reports. The connection, the copied values and the behind flag are used
 * without it, by whichever thread runs the jobs. Jobs need the connection and statements that
 * Attach stores and Detach gives up.
 */
#include "engine/store/SettingsWriter.hpp"

#include <sqlite3.h>

#include <csignal>
#include <utility>

// One queue of jobs, done in the order added by one thread: commits and checkpoints. A commit is applied
// to the writer's copy of the values before it is written, so that after a failed write (the file then
// lags the game) the next job can rewrite the whole table as the game left it, in one transaction. The
// caller waits only where it must not go on before the file has caught up: a checkpoint, Wait, Detach.

namespace engine {

namespace {

void BindKey(sqlite3_stmt* statement, std::string_view key) {
    // A null pointer would bind SQL NULL; an empty key is the empty text.
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_TRANSIENT);
}

} // namespace

// On success the writer owns db and closes it in Detach; on failure db stays the caller's. The
// values must match the table, because WriteAll empties the table and refills it from them.
int SettingsWriter::Attach(sqlite3* db, const std::filesystem::path& file,
                           std::map<std::string, int, std::less<>> values, long killAtWrite) {
    Detach();
    const char* upsert = "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    const unsigned persistent = SQLITE_PREPARE_PERSISTENT;
    int rc = SQLITE_OK;
    if ((rc = sqlite3_prepare_v3(db, upsert, -1, persistent, &upsert_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, persistent, &delete_,
                                 nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "DELETE FROM settings", -1, persistent, &deleteAll_, nullptr)) !=
            SQLITE_OK) {
        for (sqlite3_stmt** statement : {&upsert_, &delete_, &deleteAll_}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        return rc;
    }
    db_ = db;
    file_ = file;
    values_ = std::move(values);
    fileBehind_ = false;
    killAtWrite_ = killAtWrite;
    writes_ = 0;
    attached_ = true;
    // The thread starts last, since it reads the fields set above without a lock.
    if (run_ == Run::OnItsThread) thread_ = std::thread(&SettingsWriter::Loop, this);
    return SQLITE_OK;
}

void SettingsWriter::Detach() {
    if (!attached_) return;
    if (thread_.joinable()) {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the loop's
            // check and its sleep.
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        // Left true, this would end the thread of the next Attach as soon as its queue was empty.
        stop_ = false;
    } else {
        CloseConnection();
    }
    attached_ = false;
}

void SettingsWriter::Add(Commit commit) {
    Enqueue({std::move(commit), false});
}

void SettingsWriter::Checkpoint() {
    Enqueue({{}, true});
    Wait();
}

void SettingsWriter::Enqueue(Job job) {
    if (!thread_.joinable()) {
        Do(job);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SettingsWriter::Wait() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last job leaves it before it runs, and busy_ covers that
    // gap. Without a thread this returns at once.
    done_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::vector<std::string> SettingsWriter::TakeReports() {
    const std::lock_guard lock(mutex_);
    hasReports_ = false;
    return std::exchange(reports_, {});
}

void SettingsWriter::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) break; // stopped, and every job before the stop is done
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while the disk works, so Add need not wait; Report also takes this mutex and
        // would deadlock if it were held.
        lock.unlock();
        Do(job);
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) done_.notify_all();
    }
    lock.unlock();
    // Closing checkpoints what is left in the journal: that sync belongs here too.
    CloseConnection();
}

void SettingsWriter::CloseConnection() {
    // SQLite refuses to close a connection that still has prepared statements.
    for (sqlite3_stmt** statement : {&upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsWriter::Do(const Job& job) {
    if (job.checkpoint)
        SaveFile();
    else
        Write(job.commit);
}

void SettingsWriter::Apply(const Commit& commit) {
    if (commit.deleteAll) values_.clear();
    for (const auto& [key, value] : commit.keys) {
        if (value)
            values_.insert_or_assign(key, *value);
        else if (const auto found = values_.find(key); found != values_.end())
            values_.erase(found);
    }
}

// A commit marked alone is one statement, which SQLite commits by itself. Deleting all and then
// setting a=1 in one transaction leaves only a in the copy, so WriteAll writes exactly that
// result.
void SettingsWriter::Write(const Commit& commit) {
    Apply(commit);
    bool ok = false;
    if (fileBehind_ || (commit.deleteAll && !commit.alone))
        ok = WriteAll();
    else if (commit.alone && commit.deleteAll)
        ok = Execute(deleteAll_);
    else if (commit.alone && !commit.keys.empty())
        ok = WriteValue(commit.keys.begin()->first, commit.keys.begin()->second);
    else
        ok = InTransaction([&] { return WriteKeys(commit); });
    Written(ok, commit.what);
}

void SettingsWriter::SaveFile() {
    // If the retry fails too, the checkpoint still runs for what did reach the journal.
    if (fileBehind_) Written(WriteAll(), "the settings");
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Report("Settings store could not checkpoint " + file_.string() + " (" + sqlite3_errmsg(db_) + ")");
}

bool SettingsWriter::Execute(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    // The message is read first, as later calls on the connection may replace it.
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) CountWrite();
    return rc == SQLITE_DONE;
}

bool SettingsWriter::WriteValue(const std::string& key, std::optional<int> value) {
    if (!value) {
        BindKey(delete_, key);
        return Execute(delete_);
    }
    BindKey(upsert_, key);
    sqlite3_bind_int(upsert_, 2, *value);
    return Execute(upsert_);
}

bool SettingsWriter::WriteKeys(const Commit& commit) {
    bool ok = true;
    for (auto entry = commit.keys.begin(); ok && entry != commit.keys.end(); ++entry)
        ok = WriteValue(entry->first, entry->second);
    return ok;
}

bool SettingsWriter::WriteAll() {
    return InTransaction([this] {
        bool ok = Execute(deleteAll_);
        for (auto entry = values_.begin(); ok && entry != values_.end(); ++entry)
            ok = WriteValue(entry->first, entry->second);
        return ok;
    });
}

template <class Writes> bool SettingsWriter::InTransaction(Writes writes) {
    auto run = [this](const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        lastError_ = sqlite3_errmsg(db_);
        return false;
    };
    // IMMEDIATE takes the write lock now, so a locked file fails here and not halfway through the
    // writes.
    if (!run("BEGIN IMMEDIATE")) return false;
    bool ok = writes();
    if (ok) ok = run("COMMIT");
    if (!ok) {
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. The
        // result is ignored because SQLite may already have rolled back by itself.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    CountWrite();
    return true;
}

void SettingsWriter::Written(bool ok, const std::string& what) {
    if (ok) {
        // Right even after earlier failures: while the flag is set, Write and SaveFile go through
        // WriteAll, so success means the whole table is current.
        fileBehind_ = false;
        return;
    }
    fileBehind_ = true;
    Report("Settings store could not save " + what + " to " + file_.string() + " (" + lastError_ +
           "); the change holds for this session");
}

// Counts statements as they finish and then the COMMIT: three keys in one transaction make 4. With
// killAtWrite_ at 2 the process dies after the second key, before the COMMIT.
void SettingsWriter::CountWrite() {
    const long writes = writes_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (killAtWrite_ > 0 && writes == killAtWrite_) std::raise(SIGKILL);
}

void SettingsWriter::Report(std::string line) {
    const std::lock_guard lock(mutex_);
    reports_.push_back(std::move(line));
    hasReports_ = true;
}

} // namespace engine
