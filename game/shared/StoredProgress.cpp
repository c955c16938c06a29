/*
 * Passes each key's name, default and range to the settings store, so that callers never repeat
 * them.
 */
#include "game/shared/StoredProgress.hpp"

#include "engine/store/SettingsStore.hpp"

namespace game {

int StoredProgress::Read(const engine::SettingsStore& store, Key key) {
    return store.GetInt(key.name, key.defaultValue, key.lowest, key.highest);
}

void StoredProgress::Write(engine::SettingsStore& store, Key key, int value) {
    store.SetInt(key.name, value);
}

void StoredProgress::Increment(engine::SettingsStore& store, Key key) {
    const int value = Read(store, key);
    // Testing before adding keeps a key topped at the largest int from overflowing.
    Write(store, key, value < key.highest ? value + 1 : value);
}

} // namespace game
