#pragma once
// Desktop stand-in for the foreground/background notifier: the host raises the
// window's trips to the background and back (or a test does), and each listener
// hears of them at the next drain of the main-thread queue.
#include "engine/core/MainThreadQueue.hpp"
#include "sdk/AppStateSource.hpp"

#include <map>
#include <memory>

namespace sdk {

class DesktopAppState final : public AppStateSource {
public:
    // queue must outlive this object.
    explicit DesktopAppState(engine::MainThreadQueue& queue) : queue_(queue) {}

    ListenerId AddAppStateListener(std::function<void(engine::AppLifecycle)> listener) override;
    void RemoveAppStateListener(ListenerId id) override;

    // --- Host side: the app went to the background or came back. None tells nobody.
    void Raise(engine::AppLifecycle state);

private:
    engine::MainThreadQueue& queue_;
    std::map<ListenerId, std::shared_ptr<std::function<void(engine::AppLifecycle)>>> listeners_;
    ListenerId nextListener_ = 1;
};

} // namespace sdk
