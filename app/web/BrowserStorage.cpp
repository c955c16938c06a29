/*
 * Keeps a memory folder in step with IndexedDB through asynchronous copies, whose ends come back
 * from JavaScript through two exported functions. Each of these runs the callback waiting in its
 * slot, while flags on Module let one copy run at a time.
 */
#include "app/web/BrowserStorage.hpp"

#include <emscripten/emscripten.h>

#include <utility>

namespace app::web {

namespace {

using Done = std::function<void(const std::string&)>;

Done& Ready() {
    static Done ready;
    return ready;
}

Done& Closed() {
    static Done closed;
    return closed;
}

void Call(Done& slot, const char* error) {
    // Taken out of the slot before it runs, so the callback may fill the slot again without
    // destroying itself.
    auto done = std::move(slot);
    if (done) done(error ? error : "");
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void snakedash_storage_ready(const char* error) {
    Call(Ready(), error);
}

extern "C" EMSCRIPTEN_KEEPALIVE void snakedash_storage_closed(const char* error) {
    Call(Closed(), error);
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
        if (Module.snakedashStorageClosed) return;
        if (Module.snakedashSyncing) { Module.snakedashSyncAgain = true; return; }
        Module.snakedashSyncing = true;
        const done = (err) => {
            if (err) console.error("snakedash: cannot store the data folder (" + err + ")");
            Module.snakedashSyncs++;
            if (Module.snakedashSyncAgain) {
                // Cleared before the next copy starts, so a request during that copy is noted
                // anew. Three requests during one copy lead to a single follow-up.
                Module.snakedashSyncAgain = false;
                FS.syncfs(false, done);
                return;
            }
            Module.snakedashSyncing = false;
            // The last copy, once closing: its outcome is the close's.
            if (Module.snakedashStorageClosed) {
                // Call copies the text into a std::string, so the buffer can be freed right after.
                const ptr = allocateUTF8(err ? "cannot store the data folder (" + err + ")" : "");
                Module._snakedash_storage_closed(ptr);
                _free(ptr);
            }
        };
        FS.syncfs(false, done);
    });
    // clang-format on
}

void CloseStorage(std::function<void(const std::string&)> done) {
    Closed() = std::move(done);
    // Must come before the flag is set, or SyncStorage would return at once and start no last
    // copy.
    SyncStorage();
    // clang-format off
    EM_ASM({ Module.snakedashStorageClosed = true; });
    // clang-format on
}

int StorageSyncs() {
    // The "| 0" turns a counter not yet set by MountStorage into 0. Failed copies count too.
    return EM_ASM_INT({ return Module.snakedashSyncs | 0; });
}

} // namespace app::web
