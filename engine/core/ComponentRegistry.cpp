#include "engine/core/ComponentRegistry.hpp"

#include <vector>

namespace engine {

namespace {
// Made on first use: registrations run during static initialisation, in any order.
std::vector<AutoRegistration::Fn>& Registrations() {
    static std::vector<AutoRegistration::Fn> all;
    return all;
}
} // namespace

AutoRegistration::AutoRegistration(Fn fn) {
    Registrations().push_back(fn);
}

void AutoRegistration::ApplyAll(ComponentRegistry& registry) {
    for (Fn fn : Registrations()) fn(registry);
}

} // namespace engine
