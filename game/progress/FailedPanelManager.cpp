#include "game/progress/FailedPanelManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/progress/LoadingController.hpp"
#include "game/services/AdsManager.hpp"

namespace game {

const engine::AutoRegistration FailedPanelManager::registration{[](engine::ComponentRegistry& r) {
    r.Register<FailedPanelManager>("FailedPanelManager")
        .Op("EnablePanel", &FailedPanelManager::EnablePanel)
        .Op("ClickedRetry", &FailedPanelManager::ClickedRetry);
}};

FailedPanelManager* FailedPanelManager::Instance = nullptr;

void FailedPanelManager::OnCreate() {
    Instance = this;
}

void FailedPanelManager::OnEnable() {
    Invoke("EnablePanel", kHitBeat);
}

void FailedPanelManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void FailedPanelManager::EnablePanel() {
    if (AdsManager::instance) AdsManager::instance->RequestBigBanner();
    if (engine::Transform* content = GetTransform().Child(0)) content->Object().SetActive(true);
}

void FailedPanelManager::ClickedRetry() {
    GetLog().Info("Restart");
    if (AdsManager::instance) AdsManager::instance->CloseBigBannerAd();
    GetScenes().LoadScene(LoadingController::kSceneName);
}

} // namespace game
