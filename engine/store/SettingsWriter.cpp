/*
 * Keeps a SQLite settings table in step with an in-memory copy of the same values, one transaction
 * at a time. Add and Checkpoint pass jobs through Enqueue to Loop's thread, or run them at once
 * when there is none; Do hands each to Write or SaveFile, and Written turns a transaction's
 * outcome into the state that decides how the next job is written. Jobs may be added only between
 * Attach and Detach. The mutex guards just the queue, its flags and the reports; the connection
 * and the values belong to whoever runs the jobs.
 */
#include "engine/store/SettingsWriter.hpp"

#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <utility>

// One queue of jobs, done in the order added by one thread: commits and checkpoints. A commit is applied
// to the writer's copy of the values before it is written, so that after a failed write (the file then
// lags the game) the next job can rewrite the whole table as the game left it, in one transaction. The
// caller waits only where it must not go on before the file has caught up: a checkpoint, Wait, Detach.

namespace engine {

namespace {

// The length is passed explicitly, so the key needs no terminating zero, and SQLITE_TRANSIENT
// makes SQLite copy the text before the call returns.
void BindKey(sqlite3_stmt* statement, std::string_view key) {
    // A null pointer would bind SQL NULL; an empty key is the empty text.
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_TRANSIENT);
}

} // namespace

int SettingsWriter::Attach(sqlite3* db, const std::filesystem::path& file,
                           std::map<std::string, int, std::less<>> values,
                           std::set<std::string, std::less<>> unread, long killAtWrite) {
    Detach();
    const char* upsert = "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    const unsigned persistent = SQLITE_PREPARE_PERSISTENT;
    int rc = SQLITE_OK;
    if ((rc = sqlite3_prepare_v3(db, upsert, -1, persistent, &upsert_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, persistent, &delete_,
                                 nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "DELETE FROM settings", -1, persistent, &deleteAll_, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "SELECT value FROM settings WHERE key = ?1", -1, persistent, &select_,
                                 nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "SELECT count(*) FROM settings", -1, persistent, &count_, nullptr)) !=
            SQLITE_OK) {
        // The caller keeps db on failure, and sqlite3_close refuses a connection with live
        // statements, so those already prepared must go; finalizing a null one does nothing.
        for (sqlite3_stmt** statement : {&upsert_, &delete_, &deleteAll_, &select_, &count_}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        return rc;
    }
    db_ = db;
    file_ = file;
    values_ = std::move(values);
    unread_ = std::move(unread);
    limit_.Watch(db);
    fileBehind_ = false;
    stopped_ = false;
    killAtWrite_ = killAtWrite;
    writes_ = 0;
    attached_ = true;
    // Started last: the thread uses the fields set above without the lock.
    if (run_ == Run::OnItsThread) thread_ = std::thread(&SettingsWriter::Loop, this);
    return SQLITE_OK;
}

void SettingsWriter::Detach() {
    if (!attached_) return;
    if (thread_.joinable()) {
        {
            // Set under the lock so that Loop cannot miss it between testing its condition and
            // going to sleep.
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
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
    // An empty queue is not enough, since Loop removes a job before doing it. Inline, both
    // conditions already hold and this returns at once.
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
        // The lock must be free during the job: Report takes the same mutex, and the caller must
        // be able to queue more meanwhile.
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
    // Statements go first, because sqlite3_close fails with SQLITE_BUSY while any is left.
    for (sqlite3_stmt** statement : {&upsert_, &delete_, &deleteAll_, &select_, &count_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsWriter::Do(const Job& job) {
    limit_.Start();
    if (job.checkpoint)
        SaveFile();
    else
        Write(job.commit);
}

// Deletion comes before the keys: with Money=1 and Level=2 held, a commit of deleteAll plus
// Money=5 leaves only Money=5.
void SettingsWriter::Apply(const Commit& commit) {
    if (commit.deleteAll) values_.clear();
    for (const auto& [key, value] : commit.keys) {
        if (value)
            values_.insert_or_assign(key, *value);
        else if (const auto found = values_.find(key); found != values_.end())
            values_.erase(found);
    }
}

void SettingsWriter::Write(const Commit& commit) {
    Apply(commit);
    // The copy is kept current even after writing has stopped; only the file is left alone.
    if (stopped_) return;
    // Keys written now must be checked by ReadBack, so they leave unread_ before the transaction
    // starts.
    for (const auto& entry : commit.keys)
        if (const auto found = unread_.find(entry.first); found != unread_.end()) unread_.erase(found);
    if (commit.deleteAll) unread_.clear();
    const bool ok = InTransaction(
        [&] {
            // Apply has already run, so values_ is the wanted end state and rewriting the table
            // from it covers both earlier failed commits and a deletion mixed with new values. A
            // lone deleteAll must carry no keys, as the next line writes none.
            if (fileBehind_ || (commit.deleteAll && !commit.alone)) return WriteAll();
            if (commit.deleteAll) return Execute(deleteAll_);
            for (auto entry = commit.keys.begin(); entry != commit.keys.end(); ++entry)
                if (!WriteValue(entry->first, entry->second)) return false;
            return true;
        },
        !commit.alone);
    Written(ok, commit.what);
}

void SettingsWriter::SaveFile() {
    if (stopped_) return;
    if (fileBehind_) Written(InTransaction([this] { return WriteAll(); }, true), "the settings");
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // A failed checkpoint neither stops the writer nor marks the file as behind: the commits are
    // still in the WAL journal.
    if (rc != SQLITE_OK)
        Report("Settings store could not checkpoint " + file_.string() + " (" + sqlite3_errmsg(db_) + ")");
}

bool SettingsWriter::Execute(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) Failed(rc);
    // Needed after failures too: a statement must be reset before it is bound again, and a reset
    // alone keeps the old bindings.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE && countStatements_) CountWrite();
    return rc == SQLITE_DONE;
}

void SettingsWriter::Failed(int rc) {
    // The low byte is the primary code, so extended codes are classed with their family:
    // SQLITE_BUSY_SNAPSHOT, 517, gives 5, which is SQLITE_BUSY.
    const int code = rc & 0xff;
    lastRetryable_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    // The text is copied now because the ROLLBACK that follows would replace the connection's
    // message.
    lastError_ = code == SQLITE_INTERRUPT ? "a statement ran past its time limit of " +
                                                std::to_string(limit_.Limit().count()) + " ms and was stopped"
                                          : sqlite3_errmsg(db_);
    const int systemErrno = sqlite3_system_errno(db_);
    if (code == SQLITE_IOERR && systemErrno != 0)
        lastError_ += std::string(": ") + std::strerror(systemErrno);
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

bool SettingsWriter::WriteAll() {
    bool ok = Execute(deleteAll_);
    for (auto entry = values_.begin(); ok && entry != values_.end(); ++entry)
        ok = WriteValue(entry->first, entry->second);
    // The table was emptied first, so no unreadable value is left to skip.
    unread_.clear();
    return ok;
}

// The file holds what the game has written, key for key, before the transaction commits: a trigger, a
// collation or anything else that bent a write is caught here, not found out next session.
bool SettingsWriter::ReadBack() {
    const auto step = [this](sqlite3_stmt* statement, auto&& check) {
        const int rc = sqlite3_step(statement);
        const bool ok = rc == SQLITE_ROW ? check(statement) : rc == SQLITE_DONE && check(nullptr);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Failed(rc);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return ok;
    };
    // Counts the rows the file may hold: every unread key once, whether or not values_ has it too,
    // plus each other key of values_. Three values, one of them unread, give 1 + 2 = 3.
    size_t rows = unread_.size();
    for (const auto& entry : values_) {
        const std::string& key = entry.first;
        if (unread_.find(key) != unread_.end()) continue; // the file holds what it held, out of range
        ++rows;
        BindKey(select_, key);
        const bool kept = step(select_, [&](sqlite3_stmt* row) {
            // The type is tested first because sqlite3_column_int64 would turn the text "5" into 5
            // and hide the change.
            return row && sqlite3_column_type(row, 0) == SQLITE_INTEGER &&
                   sqlite3_column_int64(row, 0) == entry.second;
        });
        if (!kept) {
            // An SQLite error recorded by Failed takes precedence over this general reason.
            if (lastError_.empty()) lastError_ = "it did not keep key \"" + key + "\" as written";
            return false;
        }
    }
    // Rows the game never wrote, other than values it could not read in the first place.
    const bool counted = step(count_, [&](sqlite3_stmt* row) {
        return row && sqlite3_column_int64(row, 0) <= static_cast<sqlite3_int64>(rows);
    });
    if (!counted && lastError_.empty()) lastError_ = "it holds rows the game did not write";
    return counted;
}

template <class Writes> bool SettingsWriter::InTransaction(Writes writes, bool countStatements) {
    auto run = [this](const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Failed(rc);
        return rc == SQLITE_OK;
    };
    lastError_.clear();
    lastRetryable_ = false;
    // IMMEDIATE takes the write lock up front, so a busy file is normally found before any
    // statement runs. If this fails there is no transaction to roll back.
    if (!run("BEGIN IMMEDIATE")) return false;
    countStatements_ = countStatements;
    bool ok = writes() && ReadBack();
    countStatements_ = false;
    if (ok) ok = run("COMMIT");
    if (!ok) {
        // A COMMIT refused as busy leaves the transaction open, which would make the next BEGIN
        // fail. The result is ignored because SQLite may already have rolled back by itself.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    CountWrite();
    return true;
}

void SettingsWriter::Written(bool ok, const std::string& what) {
    if (ok) {
        fileBehind_ = false;
        return;
    }
    fileBehind_ = true;
    // Only a busy or locked file leaves the writer running; fileBehind_ then makes the next commit
    // or checkpoint rewrite the whole table.
    if (lastRetryable_) {
        Report("Settings store could not save " + what + " to " + file_.string() + " (" + lastError_ +
               "); the change holds for this session");
        return;
    }
    stopped_ = true;
    Report("Settings store could not save " + what + " to " + file_.string() + " (" + lastError_ +
           "); nothing more is saved this session, which goes on read-only: what was saved before stays, "
           "and the change holds until the game ends");
}

void SettingsWriter::CountWrite() {
    // A lone commit adds 1, for its COMMIT; a larger one setting two keys adds 3. With
    // killAtWrite_ at 2, that larger one dies before its COMMIT, so neither key is kept.
    const long writes = writes_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (killAtWrite_ > 0 && writes == killAtWrite_) std::raise(SIGKILL);
}

void SettingsWriter::Report(std::string line) {
    const std::lock_guard lock(mutex_);
    reports_.push_back(std::move(line));
    hasReports_ = true;
}

} // namespace engine
