#pragma once
// Facts about the device that tests and the host replace: network reachability
// and whether the game runs on Android. The desktop default is online, not Android.
#include <functional>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

struct Platform {
    std::function<NetworkReachability()> reachability = [] { return NetworkReachability::ViaLocalArea; };
    std::function<bool()> isAndroid = [] { return false; };

    NetworkReachability Reachability() const { return reachability(); }
    bool IsAndroid() const { return isAndroid(); }
};

} // namespace engine
