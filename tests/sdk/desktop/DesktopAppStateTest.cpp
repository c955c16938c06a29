/*
 * Checks that a raised app state waits in the main-thread queue until it is drained, and then
 * reaches whoever is subscribed at that moment, in the order they subscribed.
 */
#include "sdk/desktop/DesktopAppState.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk {
namespace {

using Events = std::vector<std::string>;
using engine::AppLifecycle;

TEST(DesktopAppState, ChangesReachTheListenersStillSubscribedAtTheDrain) {
    engine::MainThreadQueue queue;
    DesktopAppState appState(queue);
    Events seen;
    const ListenerId a = appState.AddAppStateListener(
        [&](AppLifecycle s) { seen.push_back("a " + std::string(engine::AppLifecycleName(s))); });
    const ListenerId b = appState.AddAppStateListener(
        [&](AppLifecycle s) { seen.push_back("b " + std::string(engine::AppLifecycleName(s))); });
    appState.Raise(AppLifecycle::Background);
    EXPECT_TRUE(seen.empty());
    queue.Drain();
    EXPECT_EQ(seen, (Events{"a Background", "b Background"}));

    appState.RemoveAppStateListener(a);
    appState.Raise(AppLifecycle::Foreground);
    queue.Drain();
    appState.Raise(AppLifecycle::Background);
    // The Background raised just above is still queued, so removing b now means nobody hears it,
    // and the expected list ends at "b Foreground". Removing 12345, an id that was not handed out
    // here, must change nothing.
    appState.RemoveAppStateListener(b);
    appState.RemoveAppStateListener(12345);
    queue.Drain();
    EXPECT_EQ(seen, (Events{"a Background", "b Background", "b Foreground"}));

    // A frame with no news tells nobody.
    appState.AddAppStateListener([&](AppLifecycle) { seen.push_back("c"); });
    appState.Raise(AppLifecycle::None);
    queue.Drain();
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
} // namespace sdk
