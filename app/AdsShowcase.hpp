#pragma once
// For the launch scene only: plays each full-screen ad format once, so that a
// headless run shows their paths in its log (fill, no fill, show failure, reward).
// It acts as the player would, through the desktop stand-in's host controls: it
// closes each ad, watches the rewarded one to the end, and sends the game to the
// background and back for the app-open ad.
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "sdk/Ads.hpp"

namespace game {

class AdsShowcase : public engine::Component {
public:
    // Seconds before the first ad is asked for, and how long each ad stays up.
    float startAfter = 0.5f;
    float watchFor = 0.75f;

    void Fields(engine::FieldVisitor& v) override {
        v.Visit("startAfter", startAfter);
        v.Visit("watchFor", watchFor);
    }
    void Start() override { StartRoutine(Play()); }

    // The rewarded ad's callback.
    void RewardGranted();

private:
    engine::Routine Play();
    bool CountdownRunning() const;
    void Close();
    void SendApp(sdk::AppState state);
};

} // namespace game
