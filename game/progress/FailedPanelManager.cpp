/*
 * Holds back the contents of a failure screen for a moment and handles its retry. Enabling the
 * object schedules EnablePanel, which switches the contents on; ClickedRetry leaves for the
 * loading scene.
 */
#include "game/progress/FailedPanelManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/progress/LoadingController.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shared/Links.hpp"

namespace game {

const engine::AutoRegistration FailedPanelManager::registration{[](engine::ComponentRegistry& r) {
    r.Register<FailedPanelManager>("FailedPanelManager")
        .Op("EnablePanel", &FailedPanelManager::EnablePanel)
        .Op("ClickedRetry", &FailedPanelManager::ClickedRetry);
}};

void FailedPanelManager::OnCreate() {
    links::FailedPanel = this;
}

void FailedPanelManager::OnEnable() {
    Invoke("EnablePanel", kHitBeat);
}

void FailedPanelManager::EnablePanel() {
    if (links::Ads) links::Ads->RequestBigBanner();
    // The contents must sit in a child: this object is active already, since its own activation
    // started the delay.
    if (engine::Transform* content = GetTransform().Child(0)) content->Object().SetActive(true);
}

void FailedPanelManager::ClickedRetry() {
    GetLog().Info("Restart");
    if (links::Ads) links::Ads->CloseBigBannerAd();
    GetScenes().LoadScene(LoadingController::kSceneName);
}

} // namespace game
