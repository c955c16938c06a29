/*
 * Maps the online switch to one of two reachability values, read afresh each call.
 */
#include "sdk/desktop/DesktopNetwork.hpp"

namespace sdk {

engine::NetworkReachability DesktopNetwork::Reachability() const {
    return Online() ? engine::NetworkReachability::ViaLocalArea : engine::NetworkReachability::NotReachable;
}

} // namespace sdk
