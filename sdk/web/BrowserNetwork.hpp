#pragma once
// The browser's network: navigator.onLine, followed through the page's online and
// offline events, so the services' offline paths are the real ones in a browser. A
// phone that says it is on its mobile data (navigator.connection) is reachable
// through the carrier, any other connection through the local area network. Each
// change is one debug line.
#include <atomic>

#include "engine/core/Log.hpp"
#include "sdk/NetworkStatus.hpp"

namespace sdk {

class BrowserNetwork final : public NetworkStatus {
public:
    // Listens to the page from now on; log must outlive this. One at a time.
    explicit BrowserNetwork(engine::Log& log);
    ~BrowserNetwork() override;
    BrowserNetwork(const BrowserNetwork&) = delete;
    BrowserNetwork& operator=(const BrowserNetwork&) = delete;

    engine::NetworkReachability Reachability() const override { return reachability_.load(); }

    // The page's events call this (through the runtime); not for the game.
    void Changed(engine::NetworkReachability reachability);

private:
    engine::Log& log_;
    std::atomic<engine::NetworkReachability> reachability_{engine::NetworkReachability::ViaLocalArea};
};

} // namespace sdk
