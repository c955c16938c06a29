#!/usr/bin/env bash
# Writes the store fuzzer's hand-made seeds into store/ (sqlite3's command line tool
# needed; scripts/fuzz adds the ones the game makes), each packed by pack-store. Small
# pages keep the inputs short.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/store"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
table="CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
# What no game writes: text, a blob, a real, numbers past 32 bits and past every range.
hostile="INSERT INTO settings VALUES('Money', 'lots'), ('Level', 2.5), ('Current_Level', 2147483648),
    ('Length', -5), ('LengthLevel', x'00ff'), ('Income', -9000000000000000000), ('IncomeLevel', 1e300),
    ('rrr', 1), ('', 3);"

# Runs sql on a fresh folder and packs the files as they are before sqlite3 closes (which would
# fold the journal into the main file).
seed() { # name sql
    local run="$work/$1" kept="$work/$1.kept"
    mkdir -p "$run" "$kept"
    printf '%s\n.shell cp %s/settings.db* %s/\n' "$2" "$run" "$kept" | sqlite3 "$run/settings.db" >/dev/null
    "$here/pack-store" "$kept" >"$1.bin"
}
seed hostile "PRAGMA page_size=512; $table $hostile"
seed hostile-in-journal "PRAGMA page_size=512; PRAGMA journal_mode=WAL; $table $hostile"
# Twelve commits of one key: a journal of many frames.
commits=""
for i in $(seq 1 12); do
    commits+="INSERT INTO settings VALUES('Money', $((i * 10))) ON CONFLICT(key) DO UPDATE SET value = excluded.value; "
done
seed commits-in-journal "PRAGMA page_size=512; PRAGMA journal_mode=WAL; $table $commits"
