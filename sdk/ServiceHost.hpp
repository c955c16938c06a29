#pragma once
// What a platform gives the app: its services, owned for the whole session and
// stepped once a frame. The desktop build's host is sdk::DesktopServices (the
// stand-ins, built from the --sdk behaviour); a device build's wraps the real SDKs.
#include "sdk/NetworkStatus.hpp"
#include "sdk/Services.hpp"

namespace engine {
class Engine;
}

namespace sdk {

class ServiceHost {
public:
    virtual ~ServiceHost() = default;

    // The bundle the game sees.
    virtual Services& GetServices() = 0;
    virtual const NetworkStatus& GetNetworkStatus() const = 0;
    // Frame step 2, before the main-thread queue is drained: the platform's own
    // work for one frame of dt seconds. What it notifies is in the queue when it returns.
    virtual void Tick(float dt) = 0;
};

// Puts host behind engine: the game's sdk::Services, the reachability in
// engine::Platform, and the tick at frame step 2. host must outlive engine.
void AttachServices(engine::Engine& engine, ServiceHost& host);

} // namespace sdk
