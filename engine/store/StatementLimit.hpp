#pragma once
// A time limit on the statements of one SQLite connection: a statement still running when it runs out is
// stopped (SQLITE_INTERRUPT). A settings file can bring triggers or views that never end; with this, none
// can hang a frame, a save or the game's exit.
#include <chrono>

struct sqlite3;

namespace engine {

class StatementLimit {
public:
    explicit StatementLimit(std::chrono::milliseconds limit) : limit_(limit) {}
    // Watches db's statements from now on; the clock starts at each Start.
    void Watch(sqlite3* db);
    // Gives the statements run from now on the whole limit again.
    void Start() { deadline_ = std::chrono::steady_clock::now() + limit_; }
    std::chrono::milliseconds Limit() const { return limit_; }

private:
    static int Check(void* self);

    std::chrono::milliseconds limit_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

} // namespace engine
