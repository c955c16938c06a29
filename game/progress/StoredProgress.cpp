/*
 * Reads, writes and counts up whole numbers in the settings store. A missing key reads as its
 * default, so Increment on an absent kLevel (default 1) stores 2.
 */
#include "game/progress/StoredProgress.hpp"

#include "engine/core/Math.hpp"
#include "engine/store/SettingsStore.hpp"

namespace game {

int StoredProgress::Read(const engine::SettingsStore& store, Key key) {
    return store.GetInt(key.name, key.defaultValue);
}

void StoredProgress::Write(engine::SettingsStore& store, Key key, int value) {
    store.SetInt(key.name, value);
}

void StoredProgress::Increment(engine::SettingsStore& store, Key key) {
    Write(store, key, engine::SaturatingAdd(Read(store, key), 1));
}

} // namespace game
