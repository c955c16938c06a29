/*
 * Fills the engine's component registry with the game's types: a Register call enters a type under
 * a string, and each Op chained to it enters one of that type's methods under another. The body is
 * one straight run of such calls, with no conditions and no result to check. In every entry the
 * string repeats the C++ name, but the compiler never compares the two, so a typing slip in a
 * string still builds. The includes bring in the full class definitions, because a pointer to a
 * member can only be taken from a complete class.
 */
#include "game/GameComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "game/level/FinishArea.hpp"
#include "game/level/GateObstacle.hpp"
#include "game/level/ParabolicJump.hpp"
#include "game/level/PlusBodyPart.hpp"
#include "game/level/PlusTextsManager.hpp"
#include "game/level/Tutorial.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/CountDownTimer.hpp"
#include "game/progress/DecisionPanelManager.hpp"
#include "game/progress/FailedPanelManager.hpp"
#include "game/progress/LineLevelProgressBar.hpp"
#include "game/progress/LoadingController.hpp"
#include "game/progress/MoneyImageMoving.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/progress/PointerChoose.hpp"
#include "game/progress/ProgressBar.hpp"
#include "game/progress/SettingsPanel.hpp"
#include "game/progress/SplashController.hpp"
#include "game/progress/TalkBubble.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/progress/UpgradeForFreeButton.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/AnalyticsImp.hpp"
#include "game/services/FirebaseMngr.hpp"
#include "game/services/GDPRScript.hpp"
#include "game/services/RemoteConfigScript.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/snake/BodyCountTextSnake.hpp"
#include "game/snake/BodyPart.hpp"
#include "game/snake/CameraPullBack.hpp"
#include "game/snake/EnemySensor.hpp"
#include "game/snake/FollowHead.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

// Adds to a registry the caller owns, so it has to run before anything looks up a game type there.
// A new component needs its header above and a Register line here; a method to be reached by name
// also needs an Op in the chain of its own type.
void RegisterGameComponents(engine::ComponentRegistry& r) {
    // The snake.
    r.Register<SnakeController>("SnakeController")
        .Op("StopEnemy", &SnakeController::StopEnemy)
        .Op("ColorEnemies", &SnakeController::ColorEnemies)
        .Op("Grow", &SnakeController::Grow)
        .Op("SetPlayerFree", &SnakeController::SetPlayerFree)
        .Op("GameOver", &SnakeController::GameOver);
    // Op acts on what Register returned, so it belongs to the type that opens the statement; the
    // semicolon ends that chain.
    r.Register<HeadOfSnake>("HeadOfSnake").Op("MoveBackDown", &HeadOfSnake::MoveBackDown);
    // No include above is named after SnakeHolder; its definition arrives through another header,
    // so dropping one that looks unrelated can break this line. SnakeController has a
    // SetPlayerFree op too, and each entry goes through its own class.
    r.Register<SnakeHolder>("SnakeHolder").Op("SetPlayerFree", &SnakeHolder::SetPlayerFree);
    // Without an Op the type is known by name, but none of its methods is entered, even public
    // ones.
    r.Register<EnemySensor>("EnemySensor");
    r.Register<TransparentSensorEnemyStop>("TransparentSensorEnemyStop");
    r.Register<BodyPart>("BodyPart");
    r.Register<BodyCountTextSnake>("BodyCountTextSnake");
    r.Register<FollowHead>("FollowHead");

    // Track objects.
    r.Register<GateObstacle>("GateObstacle");
    r.Register<PlusBodyPart>("PlusBodyPart");
    r.Register<PlusTextsManager>("PlusTextsManager");
    r.Register<ParabolicJump>("ParabolicJump");
    // This type and the five after it, down to SnakeAnimPositioner, also come from headers that
    // carry other names.
    r.Register<LevelEndSpawner>("LevelEndSpawner");
    r.Register<FinishLine>("FinishLine");
    r.Register<FinishGroundColorChanger>("FinishGroundColorChanger");
    r.Register<ConfettiSensor>("ConfettiSensor");
    r.Register<MakePlayerMoveToCenter>("MakePlayerMoveToCenter");
    r.Register<SnakeAnimPositioner>("SnakeAnimPositioner");
    // The only track object with an op.
    r.Register<TutorialBox>("TutorialBox").Op("HideTutorialBox", &TutorialBox::HideTutorialBox);
    r.Register<TutorialBoxSensor>("TutorialBoxSensor");
    r.Register<LookAtMainCamera>("LookAtMainCamera");
    r.Register<SetTextureSeamlessly>("SetTextureSeamlessly");

    // Money, upgrades, the screens, the bars, splash and loading.
    r.Register<MoneyManager>("MoneyManager");
    // The method name stands here as a string and as a pointer. Renaming the method in C++ forces
    // a change to the pointer only; the string can stay, and whatever already uses it still
    // matches.
    r.Register<UpgradablesManager>("UpgradablesManager")
        .Op("TryToUpgrade", &UpgradablesManager::TryToUpgrade);
    // HandleReward is an op of CompletedPanelManager as well, so the op name alone does not settle
    // which method is meant; the component type has to go with it.
    r.Register<UpgradeForFreeButton>("UpgradeForFreeButton")
        .Op("PressedButtonForUpgrade", &UpgradeForFreeButton::PressedButtonForUpgrade)
        .Op("HandleReward", &UpgradeForFreeButton::HandleReward);
    r.Register<SettingsPanel>("SettingsPanel")
        .Op("ShowOrHide", &SettingsPanel::ShowOrHide)
        .Op("Close", &SettingsPanel::Close)
        .Op("SwitchSound", &SettingsPanel::SwitchSound)
        .Op("SwitchVibration", &SettingsPanel::SwitchVibration);
    // EnablePanel is shared with FailedPanelManager in the same way, as two entries.
    r.Register<CompletedPanelManager>("CompletedPanelManager")
        .Op("EnablePanel", &CompletedPanelManager::EnablePanel)
        .Op("ClickedMultiplier", &CompletedPanelManager::ClickedMultiplier)
        .Op("HandleReward", &CompletedPanelManager::HandleReward)
        .Op("ClickedContinue", &CompletedPanelManager::ClickedContinue)
        .Op("LoadNewLevel", &CompletedPanelManager::LoadNewLevel);
    // StartLoadingNewLevel here and LoadNewLevel on CompletedPanelManager are different strings on
    // different types, so one cannot stand in for the other.
    r.Register<MoneyImageMoving>("MoneyImageMoving")
        .Op("MoveTowardsMoneyIcon", &MoneyImageMoving::MoveTowardsMoneyIcon)
        .Op("StartLoadingNewLevel", &MoneyImageMoving::StartLoadingNewLevel);
    r.Register<PointerChoose>("PointerChoose");
    r.Register<FailedPanelManager>("FailedPanelManager")
        .Op("EnablePanel", &FailedPanelManager::EnablePanel)
        .Op("ClickedRetry", &FailedPanelManager::ClickedRetry);
    // EnableTimer is entered on the panel manager; CountDownTimer, registered next, has no op of
    // its own.
    r.Register<DecisionPanelManager>("DecisionPanelManager")
        .Op("EnableTimer", &DecisionPanelManager::EnableTimer);
    r.Register<CountDownTimer>("CountDownTimer");
    r.Register<ProgressBar>("ProgressBar");
    r.Register<LineLevelProgressBar>("LineLevelProgressBar");
    r.Register<TalkBubble>("TalkBubble");
    r.Register<SplashController>("SplashController");
    r.Register<LoadingController>("LoadingController");

    // Services.
    r.Register<VibrationManager>("VibrationManager")
        .Op("Vibr_SoftImpact", &VibrationManager::Vibr_SoftImpact)
        .Op("Vibr_Error", &VibrationManager::Vibr_Error)
        .Op("CanVibrate", &VibrationManager::CanVibrate);

    // Ads, analytics, remote configuration, service start-up and consent.
    r.Register<AdsManager>("AdsManager")
        .Op("REDDOG", &AdsManager::REDDOG)
        .Op("RequestBanner", &AdsManager::RequestBanner)
        .Op("CloseBannerAd", &AdsManager::CloseBannerAd)
        .Op("RequestBigBanner", &AdsManager::RequestBigBanner)
        .Op("CloseBigBannerAd", &AdsManager::CloseBigBannerAd)
        .Op("LoadInterstitialAd", &AdsManager::LoadInterstitialAd)
        .Op("ShowInterstitialAd", &AdsManager::ShowInterstitialAd)
        .Op("DestroyInterAd", &AdsManager::DestroyInterAd)
        .Op("LogResponseInfo", &AdsManager::LogResponseInfo)
        .Op("LoadAppOnenAd", &AdsManager::LoadAppOnenAd)
        .Op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd)
        .Op("DestroyAppOpenAd", &AdsManager::DestroyAppOpenAd)
        .Op("LoadRewardAd", &AdsManager::LoadRewardAd)
        .Op("DestroyRewardAd", &AdsManager::DestroyRewardAd)
        .Op("LogRewardResponseInfo", &AdsManager::LogRewardResponseInfo);
    r.Register<AnalyticsImp>("AnalyticsImp");
    r.Register<RemoteConfigScript>("RemoteConfigScript");
    r.Register<FirebaseMngr>("FirebaseMngr");
    r.Register<GDPRScript>("GDPRScript").Op("LoadConsentForm", &GDPRScript::LoadConsentForm);
}

} // namespace game
