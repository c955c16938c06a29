#pragma once
// The game's links between its parts: the components others reach without a field of their own. Each
// is set by its own component on creation and reads null once that component is freed (its scene
// unloaded or the object destroyed), so scene after scene can be built in one process. Every link of
// the game is here, with who sets it and who reads it; a new one goes here too.
#include "engine/core/Ref.hpp"

namespace game {

class AdsManager;
class AnalyticsLogger;
class CompletedPanelManager;
class DecisionPanelManager;
class FailedPanelManager;
class FollowHead;
class LineLevelProgressBar;
class MoneyManager;
class PlusTextsManager;
class PointerChoose;
class ProgressBar;
class RemoteConfigLoader;
class SnakeController;
class TalkBubble;
class TutorialBox;
class UpgradablesManager;
class VibrationManager;

namespace links {

// --- the level's own (each level scene has one; the last created wins) ---

// Known as SnakeController.Player. Set: a controller without "Enemy" in its name, OnCreate. Read: enemy
// controllers (stronger or weaker), GateObstacle (Grow), FinishLine (ShootHead), CameraPullBack,
// ProgressBar (the head), UpgradablesManager (Grow on a length upgrade); the autopilot, the web page's
// player state, benchmarks.
inline engine::Ref<SnakeController> Player;
// Known as MoneyManager.Instance. Set: MoneyManager::OnCreate. Read: UpgradablesManager (prices, purchases),
// CompletedPanelManager (balance, deposit), MoneyImageMoving (the coins' count-up); the autopilot.
inline engine::Ref<MoneyManager> Money;
// Known as UpgradablesManager.Instance. Set: UpgradablesManager::OnCreate. Read: UpgradeForFreeButton; the
// autopilot.
inline engine::Ref<UpgradablesManager> Upgrades;
// Known as CompletedPanelManager.Instance. Set: CompletedPanelManager::OnCreate. Read: MoneyImageMoving
// (loads the next level once the coins are in).
inline engine::Ref<CompletedPanelManager> CompletedPanel;
// Known as FailedPanelManager.Instance. Set: FailedPanelManager::OnCreate. Read: none in the game (tests).
inline engine::Ref<FailedPanelManager> FailedPanel;
// Known as DecisionPanelManager.Instance. Set: DecisionPanelManager::OnCreate. Read: none in the game
// (tests).
inline engine::Ref<DecisionPanelManager> DecisionPanel;
// Known as ProgressBar.Instance. Set: ProgressBar::OnCreate. Read: none in the game (tests).
inline engine::Ref<ProgressBar> LevelBar;
// Known as LineLevelProgressBar.Instance. Set: LineLevelProgressBar::OnCreate. Read: none in the game
// (tests).
inline engine::Ref<LineLevelProgressBar> LineBar;
// Known as PointerChoose.Instance. Set: PointerChoose::OnCreate. Read: none in the game (tests).
inline engine::Ref<PointerChoose> Pointer;
// Known as TalkBubble.Instance. Set: TalkBubble::OnCreate. Read: none in the game (tests).
inline engine::Ref<TalkBubble> Bubble;
// Known as PlusTextsManager.Instance. Set: PlusTextsManager::OnCreate. Read: PlusBodyPart (the "+1" text).
inline engine::Ref<PlusTextsManager> PlusTexts;
// Known as TutorialBox.Instance. Set: TutorialBox::OnCreate. Read: TutorialBoxSensor.
inline engine::Ref<TutorialBox> Tutorial;
// Known as FollowHead's Instance. Set: FollowHead::OnCreate. Read: SnakeController (the head to follow, none
// while a head flies into its hole).
inline engine::Ref<FollowHead> CameraRig;
// Known as VibrationManager.Instance. Set: VibrationManager::OnCreate. Read: through
// VibrationManager::SoftImpact and Error by HeadOfSnake, SnakeController, ParabolicJump, MoneyManager,
// UpgradablesManager, UpgradeForFreeButton, SettingsPanel; PlayerSettings (the settings panel's switch).
inline engine::Ref<VibrationManager> Haptics;

// --- the services' (the first created is kept; the ads and the remote configuration survive loads) ---

// Known as AdsManager.instance. Set: the first AdsManager, OnCreate (a later one removes itself). Read:
// UpgradablesManager (banner), FailedPanelManager (big banner), LevelOutcome (interstitial),
// CompletedPanelManager and UpgradeForFreeButton (rewarded), RemoteConfigLoader (the unit ids); the ads
// showcase.
inline engine::Ref<AdsManager> Ads;
// Known as AnalyticsImp.Instance. Set: the first AnalyticsLogger, OnCreate. Read: AdsManager (ad events).
inline engine::Ref<AnalyticsLogger> Analytics;
// Known as RemoteConfigScript.Instance. Set: the first RemoteConfigLoader, OnCreate (a later one removes its
// component yet still fetches). Read: RemoteConfigLoader (a fetch's answer goes to the first one).
inline engine::Ref<RemoteConfigLoader> RemoteConfig;

} // namespace links

// Two more links go without a Ref: the player's snake reports its run to the RunOutcome beside it
// (a LevelOutcome, added by its registered name to a scene that has none), and the ad manager hears
// each consent step through ConsentManager's step listeners. The game's other statics stay with their
// owners: SnakeController::PlayerRemains (the chain a destroyed player leaves), AdsManager::isFirstOpen
// and ServiceStartup::isInitialized (set from the services' check).

} // namespace game
