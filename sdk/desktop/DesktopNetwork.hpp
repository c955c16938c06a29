#pragma once
// Desktop stand-in for the device's network: on or off as the behaviour file says,
// switchable by the host. The stand-in services consult it when a request ends.
#include "engine/core/Platform.hpp"
#include "sdk/Error.hpp"

#include <atomic>
#include <functional>
#include <memory>

namespace sdk {

// What a stand-in request that ends while offline fails with.
inline const Error kOfflineError{2, "Network error."};

class DesktopNetwork {
public:
    explicit DesktopNetwork(bool online = true);

    bool Online() const { return online_->load(); }
    void SetOnline(bool online) { online_->store(online); }

    // Usable as engine::Platform::reachability; follows SetOnline and stays valid
    // after this object is gone (it then keeps the last state).
    std::function<engine::NetworkReachability()> Reachability() const;

private:
    std::shared_ptr<std::atomic<bool>> online_;
};

} // namespace sdk
