/*
 * Connects the C++ side to emscripten's file system, whose copies finish later in callbacks. The
 * mount's callback returns through the exported function, which runs the one stored handler.
 * SyncStorage keeps its state in flags on Module, so its copies run one at a time. MountStorage
 * has to come first, as it mounts the folder and zeroes the count.
 */
#include "app/web/BrowserStorage.hpp"

#include <emscripten/emscripten.h>

#include <utility>

namespace app::web {

namespace {

std::function<void(const std::string&)>& Ready() {
    static std::function<void(const std::string&)> ready;
    return ready;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void snakedash_storage_ready(const char* error) {
    auto ready = std::move(Ready());
    if (ready) ready(error ? error : "");
}

void MountStorage(const std::string& folder, std::function<void(const std::string&)> ready) {
    Ready() = std::move(ready);
    // clang-format off
    EM_ASM({
        const folder = UTF8ToString($0);
        Module.snakedashSyncs = 0;
        try { FS.mkdir(folder); } catch (e) {}
        FS.mount(IDBFS, {}, folder);
        FS.syncfs(true, (err) => {
            const text = err ? "cannot read the stored data (" + err + ")" : "";
            const ptr = allocateUTF8(text);
            Module._snakedash_storage_ready(ptr);
            _free(ptr);
        });
    }, folder.c_str());
    // clang-format on
}

void SyncStorage() {
    // clang-format off
    EM_ASM({
        if (Module.snakedashSyncing) { Module.snakedashSyncAgain = true; return; }
        Module.snakedashSyncing = true;
        const done = (err) => {
            if (err) console.error("snakedash: cannot store the data folder (" + err + ")");
            Module.snakedashSyncs++;
            if (Module.snakedashSyncAgain) {
                // Calls made during a copy fold into one: three of them set the same flag and
                // cause a single further copy, with snakedashSyncing still set throughout.
                Module.snakedashSyncAgain = false;
                FS.syncfs(false, done);
            } else {
                Module.snakedashSyncing = false;
            }
        };
        FS.syncfs(false, done);
    });
    // clang-format on
}

int StorageSyncs() {
    // The "| 0" turns a count not yet set into 0.
    return EM_ASM_INT({ return Module.snakedashSyncs | 0; });
}

} // namespace app::web
