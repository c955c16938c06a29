#pragma once
// For the launch scene only: plays each full-screen ad format once, so that a
// headless run shows their paths in its log (fill, no fill, show failure, reward).
// It acts as the player would, through the desktop stand-ins' host controls: it
// closes each ad, watches the rewarded one to the end, and sends the app to the
// background and back for the app-open ad. Without the stand-ins it only asks.
#include "engine/core/AppLifecycle.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Routine.hpp"

namespace sdk {
class DesktopServices;
}

namespace app {

class AdsShowcase : public engine::Component {
public:
    // Seconds before the first ad is asked for, and how long each ad stays up.
    float startAfter = 0.5f;
    float watchFor = 0.75f;

    void Fields(engine::FieldVisitor& v) override {
        v.Visit("startAfter", startAfter);
        v.Visit("watchFor", watchFor);
    }
    static const engine::AutoRegistration registration;
    void Start() override { StartRoutine(Play()); }

    // The rewarded ad's callback.
    void RewardGranted();

private:
    engine::Routine Play();
    sdk::DesktopServices* StandIns() const;
    bool CountdownRunning() const;
    void Close();
    void SendApp(engine::AppLifecycle state);
};

} // namespace app
