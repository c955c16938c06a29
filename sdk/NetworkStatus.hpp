#pragma once
// The device's network as the platform reports it: what the app sets
// engine::Platform::reachability from, and what the game reads there.
#include "engine/core/Platform.hpp"

namespace sdk {

class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    // Callable from any thread.
    virtual engine::NetworkReachability Reachability() const = 0;
    // Reachable at all: what a request needs.
    bool Online() const { return Reachability() != engine::NetworkReachability::NotReachable; }
};

} // namespace sdk
