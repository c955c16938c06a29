#pragma once
// The data folder of the browser build: emscripten's IDBFS, a folder in memory
// copied from and to the page's IndexedDB. Read in before the settings store opens,
// written back when the store has committed and when the page is hidden; a copy
// asked for while one is under way follows it, so the last state always lands.
// Once closed it is never written back again: another tab holds the data then.
#include <functional>
#include <string>

namespace app::web {

// Mounts folder and fills it from IndexedDB, then calls ready (with an error text, empty when it
// worked; the folder is usable either way).
void MountStorage(const std::string& folder, std::function<void(const std::string& error)> ready);
// Copies the folder to IndexedDB, now or after the copy under way; nothing once closed.
void SyncStorage();
// Copies the folder to IndexedDB a last time, after any copy under way, then never again (another tab
// takes the data over), and calls done with an error text (empty when the copy worked).
void CloseStorage(std::function<void(const std::string& error)> done);
// Copies finished since the page loaded (the browser test waits on this before a reload).
int StorageSyncs();

} // namespace app::web
