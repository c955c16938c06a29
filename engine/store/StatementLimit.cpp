#include "engine/store/StatementLimit.hpp"

#include <sqlite3.h>

namespace engine {

namespace {
// Virtual machine steps between looks at the clock: a few microseconds of work.
constexpr int kStepsBetweenChecks = 1000;
} // namespace

void StatementLimit::Watch(sqlite3* db) {
    Start();
    sqlite3_progress_handler(db, kStepsBetweenChecks, &StatementLimit::Check, this);
}

int StatementLimit::Check(void* self) {
    return std::chrono::steady_clock::now() > static_cast<StatementLimit*>(self)->deadline_ ? 1 : 0;
}

} // namespace engine
