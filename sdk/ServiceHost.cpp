/*
 * Gives the engine callbacks and a pointer that refer into host, so reachability is read afresh at
 * each call.
 */
#include "sdk/ServiceHost.hpp"

#include "engine/core/Engine.hpp"

namespace sdk {

void AttachServices(engine::Engine& engine, ServiceHost& host) {
    engine.GetPlatform().reachability = [&network = host.GetNetworkStatus()] {
        return network.Reachability();
    };
    engine.Provide<Services>(&host.GetServices());
    engine.SetServiceTick([&host](float dt) { host.Tick(dt); });
}

} // namespace sdk
