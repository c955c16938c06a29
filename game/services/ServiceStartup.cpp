#include "game/services/ServiceStartup.hpp"

#include <exception>
#include <string>

#include "engine/core/Engine.hpp"
#include "game/services/RemoteConfigLoader.hpp"
#include "sdk/Services.hpp"

namespace game {

std::atomic<bool> ServiceStartup::isInitialized{false};

const engine::AutoRegistration ServiceStartup::registration{
    [](engine::ComponentRegistry& r) { r.Register<ServiceStartup>("FirebaseMngr"); }};

void ServiceStartup::Fields(engine::FieldVisitor& v) {
    v.Visit("isRemoteConfig", isRemoteConfig);
    v.Visit("remote", remote);
}

void ServiceStartup::Start() {
    if (!InternetReachability()) {
        LogPrefixed("Firebase not initialized : Internet not availabe");
        return;
    }
    auto* services = GetEngine().Service<sdk::Services>();
    if (!services) return;
    // The continuation runs on the check's worker thread, where only the flag and
    // the main-thread queue may be touched; the log lines and the fetch follow on
    // the main thread.
    auto continuation = [self = WeakRef<ServiceStartup>(),
                         queue = &GetEngine().GetMainThreadQueue()](sdk::DependencyStatus status) {
        if (status == sdk::DependencyStatus::Available) isInitialized = true;
        queue->Post([self, status] {
            if (ServiceStartup* m = self.Get()) m->DependenciesChecked(status);
        });
    };
    try {
        services->GetAnalytics().CheckDependencies(std::move(continuation));
    } catch (const std::exception& e) {
        // The SDK throws when the check cannot start; the game goes on without it.
        LogPrefixed(std::string("Firebase not initialized :") + e.what());
    }
}

void ServiceStartup::DependenciesChecked(sdk::DependencyStatus status) {
    if (status != sdk::DependencyStatus::Available) {
        LogPrefixed("Could not resolve all Firebase dependencies: " +
                    std::string(sdk::DependencyStatusName(status)));
        return;
    }
    LogPrefixed("Firebase initialized");
    if (isRemoteConfig && remote) remote->CheckRemoteConfigValues();
}

bool ServiceStartup::InternetReachability() const {
    const engine::NetworkReachability r = GetEngine().GetPlatform().Reachability();
    return r == engine::NetworkReachability::ViaCarrier || r == engine::NetworkReachability::ViaLocalArea;
}

void ServiceStartup::LogPrefixed(std::string_view log) {
    GetLog().Info("## " + std::string(log));
}

} // namespace game
