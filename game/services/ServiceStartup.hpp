#pragma once
// Starts the analytics and remote-configuration services on its first frame:
// online, and the service dependencies on the device usable, make the services
// ready (isInitialized) and may start a second remote fetch. There is no retry.
#include <atomic>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"
#include "sdk/Analytics.hpp"

namespace game {

class RemoteConfigLoader;

class ServiceStartup : public engine::Component { // known to scenes as "FirebaseMngr"
public:
    // The services-ready flag, for the whole process: false until the dependency
    // check confirms the services, then true. Set from the check's worker thread.
    static std::atomic<bool> isInitialized;

    // A confirmed check also starts remote->CheckRemoteConfigValues().
    bool isRemoteConfig = false;
    engine::Ref<RemoteConfigLoader> remote;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;

    // Reachable through a carrier data network or a local area network.
    bool InternetReachability() const;
    // "## " and the text, as a plain line.
    void LogPrefixed(std::string_view log); // known as ELogs

private:
    // The main-thread half of the check's continuation.
    void DependenciesChecked(sdk::DependencyStatus status);
};

} // namespace game
