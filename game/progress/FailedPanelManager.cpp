#include "game/progress/FailedPanelManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/progress/LoadingController.hpp"
#include "game/services/AdsManager.hpp"

namespace game {

FailedPanelManager* FailedPanelManager::Instance = nullptr;

void FailedPanelManager::OnCreate() {
    Instance = this;
}

void FailedPanelManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void FailedPanelManager::ClickedRetry() {
    GetLog().Info("Restart");
    if (AdsManager::instance) AdsManager::instance->CloseBigBannerAd();
    GetScenes().LoadScene(LoadingController::kSceneName);
}

} // namespace game
