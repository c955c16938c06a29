#include "sdk/DesktopNetwork.hpp"

namespace sdk {

DesktopNetwork::DesktopNetwork(bool online) : online_(std::make_shared<std::atomic<bool>>(online)) {}

std::function<engine::NetworkReachability()> DesktopNetwork::Reachability() const {
    return [online = online_] {
        return online->load() ? engine::NetworkReachability::ViaLocalArea
                              : engine::NetworkReachability::NotReachable;
    };
}

} // namespace sdk
