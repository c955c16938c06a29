/*
 * Keeps listeners under rising ids and turns each raised state into one queued call per listener,
 * made when the queue drains.
 */
#include "sdk/desktop/DesktopAppState.hpp"

namespace sdk {

ListenerId DesktopAppState::AddAppStateListener(std::function<void(engine::AppLifecycle)> listener) {
    ListenerId id = nextListener_++;
    listeners_[id] = std::make_shared<std::function<void(engine::AppLifecycle)>>(std::move(listener));
    return id;
}

void DesktopAppState::RemoveAppStateListener(ListenerId id) {
    listeners_.erase(id);
}

void DesktopAppState::Raise(engine::AppLifecycle state) {
    if (state == engine::AppLifecycle::None) return;
    for (const auto& [id, listener] : listeners_) {
        // A listener removed before the drain is not called.
        queue_.Post([weak = std::weak_ptr(listener), state] {
            // The locked pointer keeps the function alive during its own call, even if the
            // listener removes itself.
            if (auto fn = weak.lock(); fn && *fn) (*fn)(state);
        });
    }
}

} // namespace sdk
