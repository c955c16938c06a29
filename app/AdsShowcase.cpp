/*
 * Runs one coroutine that asks for an interstitial and a rewarded ad, then raises the lifecycle
 * changes that lead to an app-open ad. Requests go through game::links::Ads, while closing,
 * reading the countdown and raising states go through the desktop services. Either may be null;
 * its steps are then skipped, but the timed waits still run.
 */
#include "app/AdsShowcase.hpp"

#include "engine/core/Engine.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shared/Links.hpp"
#include "sdk/desktop/DesktopServices.hpp"

namespace app {

using game::AdsManager;

const engine::AutoRegistration AdsShowcase::registration{[](engine::ComponentRegistry& r) {
    r.Register<AdsShowcase>("AdsShowcase").Op("RewardGranted", &AdsShowcase::RewardGranted);
}};

void AdsShowcase::RewardGranted() {
    GetLog().Info("Showcase reward granted");
}

engine::Routine AdsShowcase::Play() {
    co_await engine::WaitSeconds{startAfter};
    if (game::links::Ads) game::links::Ads->ShowInterstitialAd();
    co_await engine::WaitSeconds{watchFor};
    Close();

    if (game::links::Ads)
        game::links::Ads->ShowRewardAdWithDelegate({*this, &AdsShowcase::RewardGranted}, "Showcase");
    // The reward is earned only when the countdown has run out.
    while (CountdownRunning()) co_await engine::NextFrame{};
    Close();

    SendApp(engine::AppLifecycle::Background);
    co_await engine::WaitSeconds{watchFor};
    SendApp(engine::AppLifecycle::Foreground);
    // The manager shows the app-open ad a second after the return.
    co_await engine::WaitSeconds{1.0f + watchFor};
    // With the default watchFor of 0.75 the wait above is 1.75 seconds, which leaves the ad about
    // 0.75 seconds on view.
    Close();
}

sdk::DesktopServices* AdsShowcase::StandIns() const {
    return GetEngine().Service<sdk::DesktopServices>();
}

bool AdsShowcase::CountdownRunning() const {
    sdk::DesktopServices* standIns = StandIns();
    if (!standIns) return false;
    auto shown = standIns->GetDesktopAds().FullScreen();
    return shown && shown->framesLeft > 0;
}

void AdsShowcase::Close() {
    if (sdk::DesktopServices* standIns = StandIns()) standIns->GetDesktopAds().Close();
}

void AdsShowcase::SendApp(engine::AppLifecycle state) {
    if (sdk::DesktopServices* standIns = StandIns()) standIns->GetAppState().Raise(state);
}

} // namespace app
