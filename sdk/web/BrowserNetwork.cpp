/*
 * Carries the page's online and offline events into an atomic that Reachability reads. The
 * constructor registers the listener, which also reports once at once, so the state is current
 * before the constructor returns.
 */
#include "sdk/web/BrowserNetwork.hpp"

#include <emscripten/emscripten.h>

namespace sdk {

// clang-format off
EM_JS(void, snakedash_network_listen, (BrowserNetwork* network), {
    const tell = () => {
        const cellular = navigator.connection && navigator.connection.type === "cellular";
        Module._snakedash_network_changed(network, navigator.onLine ? (cellular ? 1 : 2) : 0);
    };
    window.addEventListener("online", tell);
    window.addEventListener("offline", tell);
    Module.snakedashNetworkListener = tell;
    tell();
});

// Removal needs the same function object that was added, hence the one kept on Module. Without it,
// a later event would call into a destroyed BrowserNetwork.
EM_JS(void, snakedash_network_stop, (), {
    const tell = Module.snakedashNetworkListener;
    if (!tell) return;
    window.removeEventListener("online", tell);
    window.removeEventListener("offline", tell);
    Module.snakedashNetworkListener = null;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void snakedash_network_changed(BrowserNetwork* network, int reachability) {
    // The script's 0 (offline), 1 (cellular) and 2 (other) must match the enum's values.
    network->Changed(static_cast<engine::NetworkReachability>(reachability));
}

BrowserNetwork::BrowserNetwork(engine::Log& log) : log_(log) {
    snakedash_network_listen(this);
}

BrowserNetwork::~BrowserNetwork() {
    snakedash_network_stop();
}

void BrowserNetwork::Changed(engine::NetworkReachability reachability) {
    // exchange returns the previous state, so a repeated report logs nothing. A switch between
    // cellular and local network does log "network: online" again.
    if (reachability_.exchange(reachability) == reachability) return;
    log_.Debug(reachability == engine::NetworkReachability::NotReachable ? "network: offline"
                                                                         : "network: online");
}

} // namespace sdk
