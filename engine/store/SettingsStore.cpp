#include "engine/store/SettingsStore.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Excerpt.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RegularFile.hpp"
#include "engine/store/StatementLimit.hpp"
#include "engine/store/WalCheck.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

// A std::map serves every read and is the session's truth; settings.db is its durable copy, written through
// statements prepared once with the key bound as a parameter. Opening runs: lock the folder, refuse names
// that are no regular file, play read-only media read-only at once, check the WAL journal (a damaged one is
// copied aside with its main file before SQLite replays what it can), open, integrity_check and the schema
// (both only read, so a file found damaged is kept as it was), WAL, load; every statement under a time
// limit. A failure there is either "damaged" (not a database, corrupt, unreadable values, cannot be opened
// at all: the file and its -wal/-shm/-journal are moved aside under a fresh name and a new file is made),
// "carried" (read, but of another schema than the game's own table, or refusing every write: moved aside the
// same way, and what it held written into the new file), or "unavailable" (locked, read-only, a permission
// refused, I/O error, disk full: the file is left untouched and read read-only if it can be, else the
// session runs in memory), so that a healthy file is never moved away for a passing reason. Once open, the
// connection goes to the writer (SettingsWriter), which commits each write or Transaction in turn, reading
// back what it wrote; a write refused by a busy file leaves the file behind memory, and the writer's next
// commit or Save then rewrites the whole table (eight keys) in one transaction; any other failure stops it.

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInMemory = "; settings are kept in memory for this session";

// A write waits this long for another connection's lock: short, since Save and exit wait for the writer.
constexpr int kBusyTimeoutMs = 250;

// A refused permission on the file or its -wal/-shm says nothing about the data in it.
bool IsPermissionError(int systemErrno) {
    return systemErrno == EACCES || systemErrno == EPERM || systemErrno == EROFS;
}

bool IsUnavailable(int rc, int systemErrno) {
    if (IsPermissionError(systemErrno)) return true;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT: // a statement past its time limit: the file may be fine, this session cannot tell
        return true;
    default:
        return false;
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// The file may have been edited to hold anything: reals and wide integers are brought into 32 bits, and
// what was changed is given in outStored (what the file held); text and blobs have no value.
std::optional<int> ColumnInt32(sqlite3_stmt* statement, int column, std::string& outStored) {
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    outStored.clear();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
        const std::int64_t value = sqlite3_column_int64(statement, column);
        if (value >= kMin && value <= kMax) return static_cast<int>(value);
        outStored = std::to_string(value) + ", beyond 32 bits";
        return static_cast<int>(std::clamp<std::int64_t>(value, kMin, kMax));
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        outStored = std::string(text) + ", not an integer";
        if (std::isnan(value)) return 0;
        return static_cast<int>(std::clamp(value, static_cast<double>(kMin), static_cast<double>(kMax)));
    }
    case SQLITE_TEXT:
        outStored = "the text \"" + Excerpt(ColumnText(statement, column)) + "\", not a number";
        return std::nullopt;
    case SQLITE_BLOB:
        outStored = "a blob of " + std::to_string(sqlite3_column_bytes(statement, column)) + " bytes";
        return std::nullopt;
    default:
        outStored = "NULL";
        return std::nullopt;
    }
}

// Runs one statement and gives the first column of its first row ("" when there is none).
int QueryText(sqlite3* db, const char* sql, std::string& outText) {
    outText.clear();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) outText = ColumnText(statement, 0);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

// The game's own table, as it makes it: a file whose schema is anything else is carried into a new one.
constexpr const char* kCreateTable = "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kKeyIndex = "sqlite_autoindex_settings_1";
// More keys than the game could ever write: a file holding more is not a store of its.
constexpr int kMaxKeys = 100000;
// Opening reads a few pages; a file that takes longer is no store of this game's either.
constexpr std::chrono::seconds kOpenLimit{5};

enum class Schema { Missing, Own, Other };

// What the file holds besides the game's table and its key's index; outOther names the first such thing
// ("a trigger \"t\"", "its settings table as CREATE TABLE ...").
Schema ReadSchema(sqlite3* db, int& outRc, std::string& outOther) {
    sqlite3_stmt* statement = nullptr;
    outRc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &statement, nullptr);
    int rows = 0;
    bool table = false, index = false;
    outOther.clear();
    while (outRc == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        const std::string type = ColumnText(statement, 0), name = ColumnText(statement, 1),
                          sql = ColumnText(statement, 2);
        const bool isIndex =
            type == "index" && name == kKeyIndex && sqlite3_column_type(statement, 2) == SQLITE_NULL;
        if (type == "table" && name == "settings" && sql == kCreateTable)
            table = true;
        else if (isIndex)
            index = true;
        else if (outOther.empty())
            outOther = type == "table" && name == "settings"
                           ? "its settings table as " + Excerpt(sql, 240)
                           : (type == "index" ? "an " : "a ") + type + " \"" + Excerpt(name) + "\"";
    }
    if (outRc == SQLITE_OK)
        outRc = sqlite3_finalize(statement); // the step's error, if it ended on one
    else
        sqlite3_finalize(statement);
    if (rows == 0) return Schema::Missing;
    if (outOther.empty() && !(table && index)) outOther = "no settings table";
    return outOther.empty() ? Schema::Own : Schema::Other;
}

// A file system mounted read-only: nothing on it can be written, moved or made.
bool OnReadOnlyMedia(const fs::path& folder) {
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// Whether this process may make and rename files in folder.
bool FolderWritable(const fs::path& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool Exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
    path += suffix;
    return path;
}

// SQLite's files beside a database; a stale one next to a new file would be replayed into it.
constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, length);
}

// A name "<file>.damaged-<time>", or "-2", "-3"... after it, free for the file and its companions; empty
// when every one is taken.
fs::path FreeDamagedName(const fs::path& file) {
    const std::string stem = file.string() + ".damaged-" + Timestamp();
    for (int n = 1; n <= 1000; ++n) {
        const fs::path candidate = n == 1 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
        bool free = !Exists(candidate);
        for (std::string_view companion : kCompanions)
            free = free && !Exists(WithSuffix(candidate, companion));
        if (free) return candidate;
    }
    return {};
}

// Renames file and its companions to a free damaged name. Returns the new name, or an empty path with
// outError set.
fs::path MoveAside(const fs::path& file, std::string& outError) {
    const fs::path target = FreeDamagedName(file);
    if (target.empty()) {
        outError = "every name beside it is taken";
        return {};
    }
    std::error_code error;
    fs::rename(file, target, error);
    if (error) {
        outError = error.message();
        return {};
    }
    for (std::string_view companion : kCompanions) {
        if (!Exists(WithSuffix(file, companion))) continue;
        fs::rename(WithSuffix(file, companion), WithSuffix(target, companion), error);
        if (error) {
            outError = "moved to " + target.string() + " but its " + std::string(companion) +
                       " file stayed: " + error.message();
            return {};
        }
    }
    return target;
}

// A file: URI for sqlite3_open_v2, every byte but the plain ones escaped.
std::string FileUri(const fs::path& file, const char* query) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + query;
}

long KillAtWriteFromEnvironment() {
    const char* value = std::getenv("SNAKEDASH_KILL_AT_WRITE");
    return value ? std::strtol(value, nullptr, 10) : 0;
}

} // namespace

const SystemRegistration SettingsStore::registration{[](Engine& e) {
    e.Adopt(std::make_unique<SettingsStore>());
    // Writes commit off the frame thread; the lines of any that failed are logged here. Looked up
    // each frame: a session replaces the in-memory store with its folder's.
    e.AddPhase(FramePhase::Begin, [](Engine& engine) { Settings(engine).PassOnReports(); });
}};

SettingsStore& Settings(Engine& engine) {
    return engine.Get<SettingsStore>();
}

FolderInUse::FolderInUse(const fs::path& dataDir, const std::string& why)
    : std::runtime_error("the data folder " + dataDir.string() +
                         (why.empty() ? " is in use by another game (it holds the folder's lock)"
                                      : " cannot be locked for this game (" + why + ")") +
                         "; nothing in it was read or changed") {}

struct SettingsStore::OpenResult {
    bool opened = false;
    bool damaged = false;
    // Read, but not as the game keeps its store (another schema, a file that refuses every write): the
    // values read wait in values_ to be carried into a new file.
    bool carry = false;
    std::string reason;
};

SettingsStore::Transaction::Transaction(SettingsStore& store) : store_(store) {
    ++store_.openTransactions_;
}

SettingsStore::Transaction::~Transaction() {
    if (--store_.openTransactions_ == 0) store_.CommitPending();
}

SettingsStore::~SettingsStore() {
    Close();
}

bool SettingsStore::Open(const fs::path& dataDir, Log& log) {
    Close();
    log_ = &log;
    file_ = dataDir / "settings.db";
    killAtWrite_ = KillAtWriteFromEnvironment();

    std::error_code error;
    fs::create_directories(dataDir, error);
    if (error) {
        Report("Settings store cannot create the folder " + dataDir.string() + " (" + error.message() + ")" +
               kInMemory);
        return false;
    }
    // Before anything reads the files: a second game must neither see half of a write nor write over the
    // first one's progress.
    switch (lock_.Take(dataDir, lockError_)) {
    case FolderLock::Result::Held:
        break;
    case FolderLock::Result::InUse:
        mode_ = Mode::InUse;
        return false;
    case FolderLock::Result::Failed:
        // Unlocked, another game could write beside this one: neither may.
        mode_ = Mode::Unlocked;
        return false;
    }
    // SQLite would wait for ever on a FIFO, and a folder or a device is no store: such a name is left be.
    for (const fs::path& path :
         {file_, WithSuffix(file_, "-wal"), WithSuffix(file_, "-shm"), WithSuffix(file_, "-journal")}) {
        if (const std::string kind = NonRegularKind(path); !kind.empty()) {
            Report("Settings file " + path.string() + " is " + kind + ", not a file; it is left as it is" +
                   kInMemory);
            return false;
        }
    }
    // Nothing can be written there, so nothing is tried: a healthy file is not mistaken for a damaged one.
    if (OnReadOnlyMedia(dataDir)) {
        if (Exists(file_) && PlayReadOnly("the file system is read-only")) return false;
        Report("Settings store cannot use " + file_.string() + " (the file system is read-only)" + kInMemory);
        return false;
    }
    const OpenResult first = OpenKeepingDamagedJournal();
    if (first.opened) {
        mode_ = Mode::File;
        return true;
    }
    if (first.carry) return CarryIntoNewFile(first.reason);
    if (!first.damaged && Exists(file_) && PlayReadOnly(first.reason)) return false;
    if (!first.damaged || !Exists(file_)) {
        Report("Settings file " + file_.string() + " cannot be used (" + first.reason + ")" + kInMemory);
        return false;
    }
    return ReplaceDamaged(first.reason);
}

SettingsStore::OpenResult SettingsStore::OpenKeepingDamagedJournal() {
    // Copied before SQLite can replay it, or write over it; reported once the main file proves sound.
    const WalCheck journal = CheckWal(WithSuffix(file_, "-wal"));
    std::string keepError;
    const fs::path kept = journal.damaged ? CopyAside(keepError) : fs::path();
    OpenResult result = OpenFile(file_);
    if (result.damaged && Exists(file_)) {
        // The journal goes aside with its damaged main file.
        std::error_code ignored;
        if (!kept.empty()) fs::remove(kept, ignored);
        if (!kept.empty()) fs::remove(WithSuffix(kept, "-wal"), ignored);
    } else if (journal.damaged) {
        ReportJournal(journal, kept, keepError);
    }
    return result;
}

bool SettingsStore::PlayReadOnly(const std::string& whyNotWritable) {
    bool withoutJournal = false;
    if (!OpenReadOnly(file_, withoutJournal).opened) return false;
    mode_ = Mode::ReadOnly;
    Report("Settings file " + file_.string() + " cannot be written (" + whyNotWritable +
           "); playing its stored progress read-only" +
           (withoutJournal ? ", without its journal, which cannot be read" : "") +
           ": nothing is saved this session");
    return true;
}

bool SettingsStore::ReplaceDamaged(const std::string& damage) {
    std::string moveError;
    const fs::path movedTo = MoveAside(file_, moveError);
    if (movedTo.empty()) {
        Report("Settings file " + file_.string() + " is damaged (" + damage +
               ") and could not be moved aside (" + moveError + ")" + kInMemory);
        return false;
    }
    Report("Settings file " + file_.string() + " is damaged (" + damage + "); moved it to " +
           movedTo.string() + " and started from defaults");
    const OpenResult fresh = OpenFile(file_);
    if (fresh.opened) {
        mode_ = Mode::File;
        return true;
    }
    Report("Settings store cannot create a new " + file_.string() + " (" + fresh.reason + ")" + kInMemory);
    return false;
}

bool SettingsStore::CarryIntoNewFile(const std::string& why) {
    // OpenFile starts from what the new file holds: the values read wait here.
    std::map<std::string, int, std::less<>> values = std::move(values_);
    std::map<std::string, std::string, std::less<>> unsound = std::move(unsound_);
    const auto restore = [&] {
        values_ = std::move(values);
        unsound_ = std::move(unsound);
    };
    std::string moveError;
    const fs::path movedTo = MoveAside(file_, moveError);
    if (movedTo.empty()) {
        restore();
        mode_ = Mode::ReadOnly;
        Report("Settings file " + file_.string() + " " + why + " and could not be moved aside (" + moveError +
               "); playing its stored progress read-only: nothing is saved this session");
        return false;
    }
    const OpenResult fresh = OpenFile(file_, &values);
    if (!fresh.opened) {
        restore();
        Report("Settings file " + file_.string() + " " + why + "; moved it to " + movedTo.string() +
               " but cannot create a new one (" + fresh.reason + ")" + kInMemory);
        return false;
    }
    mode_ = Mode::File;
    // Values that were out of range are still named when read.
    unsound_ = std::move(unsound);
    Report("Settings file " + file_.string() + " " + why + "; moved it to " + movedTo.string() +
           " and carried its " + std::to_string(values_.size()) + " values into a new one");
    return true;
}

// A journal only means something beside the main file it belongs to: both are copied. Returns the copy of
// the main file, or an empty path with outError set.
fs::path SettingsStore::CopyAside(std::string& outError) const {
    const fs::path target = FreeDamagedName(file_);
    if (target.empty()) {
        outError = "every name beside it is taken";
        return {};
    }
    std::error_code error;
    fs::copy_file(file_, target, error);
    if (!error) fs::copy_file(WithSuffix(file_, "-wal"), WithSuffix(target, "-wal"), error);
    if (!error) return target;
    outError = error.message();
    fs::remove(target, error);
    return {};
}

void SettingsStore::ReportJournal(const WalCheck& journal, const fs::path& kept,
                                  const std::string& keepError) {
    const std::string start =
        "Settings journal " + WithSuffix(file_, "-wal").string() + " is damaged (" + journal.reason + ")";
    const std::string rest = journal.headerDamaged
                                 ? "play goes on from the main file alone, without the progress it held"
                                 : "play goes on from the last commit before the damage";
    if (kept.empty())
        Report(start + " and could not be kept aside (" + keepError + "); " + rest);
    else
        Report(start + "; kept it as " + WithSuffix(kept, "-wal").string() +
               " beside a copy of its main file, " + kept.string() + "; " + rest);
}

SettingsStore::OpenResult SettingsStore::OpenFile(const fs::path& file, const Values* carried) {
    auto fail = [this](int rc, std::string reason = {}) {
        OpenResult result;
        result.damaged = !IsUnavailable(rc, db_ ? sqlite3_system_errno(db_) : 0);
        if (reason.empty() && rc == SQLITE_INTERRUPT)
            reason = "reading it took longer than " + std::to_string(kOpenLimit.count()) + " s";
        result.reason = reason.empty() ? std::string(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) : reason;
        CloseDatabase();
        values_.clear();
        unsound_.clear();
        return result;
    };

    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // Until the file has passed every check, closing must not checkpoint a WAL into it: a damaged file is
    // kept byte for byte.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    StatementLimit limit(kOpenLimit);
    limit.Watch(db_);

    std::string text;
    // Not quick_check: it does not compare the key's index with the table, and every write finds its row
    // through that index, so a disagreeing one would bend writes without a word. A few pages take no time.
    if ((rc = QueryText(db_, "PRAGMA integrity_check(1)", text)) != SQLITE_OK) return fail(rc);
    if (text != "ok") return fail(SQLITE_CORRUPT, "integrity_check: " + text);
    // Every check that reads comes before the first statement that writes.
    std::string other;
    const Schema schema = ReadSchema(db_, rc, other);
    if (rc != SQLITE_OK) return fail(rc);
    // A trigger, a view, a collation or a column of its own can drop or bend writes without a word: the
    // values are read out and go to a new file of the game's own making.
    std::string carry, damage;
    if (schema == Schema::Other) {
        damage = "not the game's own table: it holds " + other;
        carry = "is " + damage;
    } else if (sqlite3_db_readonly(db_, "main") == 1 && FolderWritable(file.parent_path())) {
        // A header (its write version) or a mode that lets SQLite read but never write: every save would
        // fail.
        damage = "it refuses every write";
        carry = "can be read but refuses every write";
    }
    if (!carry.empty()) {
        if ((rc = Load(db_)) != SQLITE_OK)
            return fail(SQLITE_CORRUPT,
                        damage + ", and its values cannot be read (" +
                            (rc == SQLITE_TOOBIG ? "more than " + std::to_string(kMaxKeys) + " keys"
                                                 : std::string(sqlite3_errmsg(db_))) +
                            ")");
        CloseDatabase();
        OpenResult result;
        result.carry = true;
        result.reason = carry;
        return result;
    }

    if ((rc = QueryText(db_, "PRAGMA journal_mode=WAL", text)) != SQLITE_OK) return fail(rc);
    // The file is sound but this file system cannot host a WAL: leave it be, as for an I/O error.
    if (!EqualsNoCase(text, "wal")) return fail(SQLITE_IOERR, "no WAL journal here, only " + text);
    // FULL: writes are a handful per level and their fsyncs are the writer's thread's, not a frame's; each
    // one then survives a power cut too, not only the app being killed (all NORMAL promises in WAL mode).
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
    if (schema == Schema::Missing) {
        if ((rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
        if (carried && (rc = WriteCarried(*carried)) != SQLITE_OK) return fail(rc);
    }

    if ((rc = Load(db_)) != SQLITE_OK) return fail(rc);
    if (carried && values_ != *carried) return fail(SQLITE_CORRUPT, "the new file did not keep the values");
    std::set<std::string, std::less<>> unread;
    for (const auto& entry : unsound_) unread.insert(entry.first);
    if ((rc = writer_.Attach(db_, file, values_, std::move(unread), killAtWrite_)) != SQLITE_OK)
        return fail(rc);

    // The writer has not started on anything yet.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    db_ = nullptr;
    return OpenResult{true, false, false, {}};
}

// The values of a file moved aside, into the new file's table, in one transaction.
int SettingsStore::WriteCarried(const Values& values) {
    sqlite3_stmt* insert = nullptr;
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "INSERT INTO settings(key, value) VALUES(?1, ?2)", -1, &insert, nullptr);
    for (auto entry = values.begin(); rc == SQLITE_OK && entry != values.end(); ++entry) {
        sqlite3_bind_text(insert, 1, entry->first.c_str(), static_cast<int>(entry->first.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, entry->second);
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (rc == SQLITE_OK) return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

// Reads the values and lets the file go: the session then runs on them in memory, writing nothing. Where
// the folder cannot host a -shm, only the main file can be read (SQLite's immutable mode). A schema other
// than the game's is read as well as it can be: nothing is written through it.
SettingsStore::OpenResult SettingsStore::OpenReadOnly(const fs::path& file, bool& outWithoutJournal) {
    OpenResult result;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(FileUri(file, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        StatementLimit limit(kOpenLimit);
        if (db) limit.Watch(db);
        std::string text, other;
        Schema schema = Schema::Missing;
        if (rc == SQLITE_OK) rc = QueryText(db, "PRAGMA integrity_check(1)", text);
        if (rc == SQLITE_OK && text != "ok") rc = SQLITE_CORRUPT;
        if (rc == SQLITE_OK) schema = ReadSchema(db, rc, other);
        if (rc == SQLITE_OK && schema != Schema::Missing) rc = Load(db);
        result.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        if (rc == SQLITE_OK) {
            std::error_code ignored;
            const fs::path wal = WithSuffix(file, "-wal");
            outWithoutJournal =
                query == std::string_view("immutable=1") && Exists(wal) && fs::file_size(wal, ignored) > 0;
            result.opened = true;
            return result;
        }
        values_.clear();
        unsound_.clear();
    }
    return result;
}

int SettingsStore::Load(sqlite3* db) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &select, nullptr);
    if (rc == SQLITE_OK) {
        std::string stored;
        int rows = 0;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            if (++rows > kMaxKeys) {
                rc = SQLITE_TOOBIG;
                break;
            }
            std::string key = ColumnText(select, 0);
            const std::optional<int> value = ColumnInt32(select, 1, stored);
            if (value) values_.insert_or_assign(key, *value);
            if (!stored.empty()) unsound_.insert_or_assign(std::move(key), stored);
        }
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void SettingsStore::Close() {
    if (writer_.Attached()) {
        CommitPending();
        Save();
        writer_.Detach();
    }
    PassOnReports();
    values_.clear();
    unsound_.clear();
    reported_.clear();
    pending_.clear();
    pendingDeleteAll_ = false;
    file_.clear();
    log_ = nullptr;
    mode_ = Mode::Memory;
    lockError_.clear();
    lock_.Release();
}

void SettingsStore::CloseDatabase() {
    sqlite3_close(db_);
    db_ = nullptr;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    const int value = found == values_.end() ? defaultValue : found->second;
    if (const auto odd = unsound_.find(key); odd != unsound_.end()) ReportRead(key, odd->second, value);
    return value;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue, int lowest, int highest) const {
    const auto found = values_.find(key);
    const int value = found == values_.end() ? defaultValue : found->second;
    const int sound = std::clamp(value, lowest, highest);
    if (const auto odd = unsound_.find(key); odd != unsound_.end())
        ReportRead(key, odd->second, sound);
    else if (sound != value)
        ReportRead(key, FormatInt(value) + ", outside " + FormatInt(lowest) + " to " + FormatInt(highest),
                   sound);
    return sound;
}

void SettingsStore::ReportRead(std::string_view key, const std::string& stored, int readAs) const {
    if (!reported_.emplace(key).second) return;
    Report("Settings key \"" + Excerpt(key) + "\" in " + file_.string() + " holds " + stored + "; read as " +
           FormatInt(readAs));
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::SetInt(std::string_view key, int value) {
    const auto found = values_.find(key);
    if (found != values_.end())
        found->second = value;
    else
        values_.emplace(std::string(key), value);
    if (const auto odd = unsound_.find(key); odd != unsound_.end()) unsound_.erase(odd);
    if (!writer_.Attached()) return;
    if (openTransactions_ > 0) {
        pending_.insert_or_assign(std::string(key), value);
        return;
    }
    Commit({{{std::string(key), value}}, false, true, "key \"" + std::string(key) + "\""});
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
    if (const auto odd = unsound_.find(key); odd != unsound_.end()) unsound_.erase(odd);
    if (!writer_.Attached()) return;
    if (openTransactions_ > 0) {
        pending_.insert_or_assign(std::string(key), std::nullopt);
        return;
    }
    Commit({{{std::string(key), std::nullopt}},
            false,
            true,
            "the deletion of key \"" + std::string(key) + "\""});
}

void SettingsStore::DeleteAll() {
    values_.clear();
    unsound_.clear();
    if (!writer_.Attached()) return;
    if (openTransactions_ > 0) {
        pending_.clear();
        pendingDeleteAll_ = true;
        return;
    }
    Commit({{}, true, true, "the deletion of every key"});
}

void SettingsStore::Save() {
    if (!writer_.Attached()) return;
    writer_.Checkpoint();
    PassOnReports();
}

void SettingsStore::WaitForWrites() {
    writer_.Wait();
    PassOnReports();
}

void SettingsStore::PassOnReports() {
    if (!writer_.HasReports()) return;
    for (const std::string& line : writer_.TakeReports()) Report(line);
}

void SettingsStore::Commit(SettingsWriter::Commit commit) {
    writer_.Add(std::move(commit));
    PassOnReports();
}

void SettingsStore::CommitPending() {
    const bool any = pendingDeleteAll_ || !pending_.empty();
    if (writer_.Attached() && any) {
        std::string keys;
        for (const auto& entry : pending_) keys += (keys.empty() ? "\"" : ", \"") + entry.first + "\"";
        Commit({std::move(pending_), pendingDeleteAll_, false,
                pendingDeleteAll_ ? std::string("the settings") : "keys " + keys});
    }
    pending_.clear();
    pendingDeleteAll_ = false;
}

void SettingsStore::Report(const std::string& line) const {
    if (log_) log_->Error(line);
}

} // namespace engine
