#pragma once
// Desktop stand-in for the device's network: on or off as the behaviour file says,
// switchable by the host or a test. The stand-in services consult it when a request ends.
#include "sdk/Error.hpp"
#include "sdk/NetworkStatus.hpp"

#include <atomic>

namespace sdk {

// What a stand-in request that ends while offline fails with.
inline const Error kOfflineError{2, "Network error."};

class DesktopNetwork final : public NetworkStatus {
public:
    explicit DesktopNetwork(bool online = true) : online_(online) {}

    // Online: reachable through the local area network.
    engine::NetworkReachability Reachability() const override;

    void SetOnline(bool online) { online_.store(online); }

private:
    std::atomic<bool> online_;
};

} // namespace sdk
