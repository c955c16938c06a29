#pragma once
// Something each part of the program adds to every Target as it is made (a
// component registry, an engine), defined as a static beside the part's class so
// that no central list has to know them all. See AutoRegistration and SystemRegistration.
#include <vector>

namespace engine {

template <class Target> class Registration {
public:
    using Fn = void (*)(Target&);
    explicit Registration(Fn fn) { List().push_back(fn); }
    // Applies every registration made so far, in the order they were made.
    static void ApplyAll(Target& target) {
        for (Fn fn : List()) fn(target);
    }

private:
    // Made on first use: registrations run during static initialisation, in any order.
    static std::vector<Fn>& List() {
        static std::vector<Fn> all;
        return all;
    }
};

} // namespace engine
