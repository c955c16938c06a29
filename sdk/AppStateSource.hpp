#pragma once
// The platform's foreground/background notifier: tells its listeners each time the
// app goes to the background or comes back. Calls on the main thread; each change
// reaches the listeners later, on the main thread (through engine::MainThreadQueue).
#include "engine/core/AppLifecycle.hpp"

#include <functional>

namespace sdk {

using ListenerId = int;

class AppStateSource {
public:
    virtual ~AppStateSource() = default;
    // listener gets each change (Background or Foreground, never None) until it is
    // removed; a listener removed before a change is delivered does not get it.
    virtual ListenerId AddAppStateListener(std::function<void(engine::AppLifecycle)> listener) = 0;
    // Removing an unknown id does nothing.
    virtual void RemoveAppStateListener(ListenerId id) = 0;
};

} // namespace sdk
