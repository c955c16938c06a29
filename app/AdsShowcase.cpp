#include "game/services/AdsShowcase.hpp"

#include "engine/core/Engine.hpp"
#include "game/services/AdsManager.hpp"
#include "sdk/Services.hpp"

namespace game {

void AdsShowcase::RewardGranted() {
    GetLog().Info("Showcase reward granted");
}

engine::Routine AdsShowcase::Play() {
    co_await engine::WaitSeconds{startAfter};
    if (AdsManager::instance) AdsManager::instance->ShowInterstitialAd();
    co_await engine::WaitSeconds{watchFor};
    Close();

    if (AdsManager::instance)
        AdsManager::instance->ShowRewardAdWithDelegate({*this, &AdsShowcase::RewardGranted}, "Showcase");
    // The reward is earned only when the countdown has run out.
    while (CountdownRunning()) co_await engine::NextFrame{};
    Close();

    SendApp(sdk::AppState::Background);
    co_await engine::WaitSeconds{watchFor};
    SendApp(sdk::AppState::Foreground);
    // The manager shows the app-open ad a second after the return.
    co_await engine::WaitSeconds{1.0f + watchFor};
    Close();
}

bool AdsShowcase::CountdownRunning() const {
    auto* services = GetEngine().Service<sdk::Services>();
    if (!services) return false;
    auto shown = services->GetDesktopAds().FullScreen();
    return shown && shown->framesLeft > 0;
}

void AdsShowcase::Close() {
    if (auto* services = GetEngine().Service<sdk::Services>()) services->GetDesktopAds().Close();
}

void AdsShowcase::SendApp(sdk::AppState state) {
    if (auto* services = GetEngine().Service<sdk::Services>()) services->GetDesktopAds().RaiseAppState(state);
}

} // namespace game
