#pragma once
// SDK notifications may arrive after the component that asked for them is gone
// (destroyed in an earlier frame, or its scene was unloaded). A handler made here calls back only while the
// component's memory lives, and otherwise does nothing.
#include <utility>

#include "engine/core/Component.hpp"

namespace game {

// handler(owner, args...) for each notification, while owner lives.
template <class T, class F> auto WeakHandler(T& owner, F handler) {
    return [weak = owner.template WeakRef<T>(), handler = std::move(handler)](auto&&... args) {
        if (T* self = weak.Get()) handler(*self, std::forward<decltype(args)>(args)...);
    };
}

} // namespace game
