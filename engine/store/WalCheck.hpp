#pragma once
// Reads a SQLite WAL journal the way SQLite replays it, to tell a journal cut short by a kill (its last,
// uncommitted transaction torn: normal, nothing committed is lost) from a damaged one, whose replay would
// drop committed transactions without a word.
#include <filesystem>
#include <string>

namespace engine {

struct WalCheck {
    bool damaged = false;
    bool headerDamaged = false; // SQLite ignores the whole journal
    int lostCommits = 0;        // committed transactions after the damage, which the replay drops
    std::string reason;         // what is wrong, for the error line
};

// A missing or empty journal, or one that replays whole, is not damaged.
WalCheck CheckWal(const std::filesystem::path& wal);

} // namespace engine
