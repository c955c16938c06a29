/*
 * Reads the atomic flag once and reports either local-area access or none.
 */
#include "sdk/desktop/DesktopNetwork.hpp"

namespace sdk {

engine::NetworkReachability DesktopNetwork::Reachability() const {
    return online_.load() ? engine::NetworkReachability::ViaLocalArea
                          : engine::NetworkReachability::NotReachable;
}

} // namespace sdk
