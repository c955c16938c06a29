/*
 * Turns the reports of a run into panels, effects and analytics events. Start completes the panel
 * references from the snake controller on the same object; RunStarted, Won and Lost then each
 * switch one panel and send one event through LevelEvent. The level in an event is read from the
 * store at that moment, so it depends on when the win is written there.
 */
#include "game/progress/LevelOutcome.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/level/FinishLine.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/shared/StoredProgress.hpp"
#include "game/snake/SnakeController.hpp"
#include "sdk/Services.hpp"

namespace game {

using engine::Vec3;

const engine::AutoRegistration LevelOutcome::registration{
    [](engine::ComponentRegistry& r) { r.Register<LevelOutcome>(std::string(names::kLevelOutcome)); }};

void LevelOutcome::Fields(engine::FieldVisitor& v) {
    v.Visit("startPanel", startPanel);
    v.Visit("completedPanel", completedPanel);
    v.Visit("failedPanel", failedPanel);
}

void LevelOutcome::Start() {
    const auto* snake = GetComponent<SnakeController>();
    // Without a controller the references stay as authored; the methods below test a panel for
    // null before they use it.
    if (!snake) return;
    if (!startPanel) startPanel = snake->startPanel;
    if (!completedPanel) completedPanel = snake->completedPanel;
    if (!failedPanel) failedPanel = snake->failedPanel;
}

void LevelOutcome::RunStarted() {
    if (startPanel) startPanel->SetActive(false);
    // The stored level is the last one won: this run plays the next.
    const int n = StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kCurrentLevel) + 1;
    // With 4 stored the event is "Level_Started_5".
    LevelEvent("Level_Started_", n);
    GetLog().Info("Current_Level " + engine::FormatInt(n));
}

void LevelOutcome::Won(const engine::Transform& hole, Vec3 head) {
    const int multiplier = FinishLine::MultiplierOfHole(hole);
    engine::Engine& e = GetEngine();
    GetLog().Info("WON__" + engine::FormatInt(multiplier));
    engine::SceneObject& confetti =
        e.Instantiate(e.GetResources().Load(names::kConfetti), head + Vec3(0, 0, 2), engine::IdentityQuat());
    e.Destroy(confetti, 7.0f);
    if (completedPanel) completedPanel->SetActive(true);
    if (links::Ads) links::Ads->ShowInterstitialAd();
    // The complete screen stores the win on its first frame: the stored level is still the last one won.
    LevelEvent("Level_Completed_",
               StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kCurrentLevel));
    // The multiplier arrives after SetActive, so code of the screen that ran during activation
    // would not see it yet.
    if (completedPanel)
        if (auto* screen = completedPanel->GetComponent<CompletedPanelManager>())
            screen->groundMultiplier = multiplier;
}

void LevelOutcome::Lost(std::optional<Vec3> head) {
    // The active panel is itself the record that the loss was dealt with. SetActive further down
    // closes this guard, which keeps the sound, the particle and the event from coming again with
    // the next report.
    if (failedPanel && failedPanel->ActiveInHierarchy()) return;
    GetAudio().Play(sounds::kGameOver);
    engine::Engine& e = GetEngine();
    if (head) e.Instantiate(e.GetResources().Load(names::kHitParticle), *head, engine::IdentityQuat());
    // The failed screen asks for the big banner when it comes up, a beat later: now it would cover the hit.
    if (failedPanel) failedPanel->SetActive(true);
    LevelEvent("Level_Failed_",
               StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kCurrentLevel));
}

void LevelOutcome::LevelEvent(std::string_view prefix, int level) {
    // The number becomes part of the event name, so each level has events of its own. Without the
    // services object the event is dropped and play goes on.
    if (auto* services = GetEngine().Service<sdk::Services>())
        services->GetAnalytics().LogEvent(std::string(prefix) + engine::FormatInt(level));
}

} // namespace game
