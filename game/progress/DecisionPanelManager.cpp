/*
 * Fills in a screen of two choices from the stored level and brings its timer object up late.
 * Start hides the timer, schedules EnableTimer by its registered name, then reads both lists at
 * the same entry. Creation puts the component in links::DecisionPanel.
 */
#include "game/progress/DecisionPanelManager.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"

namespace game {

const engine::AutoRegistration DecisionPanelManager::registration{[](engine::ComponentRegistry& r) {
    r.Register<DecisionPanelManager>("DecisionPanelManager")
        .Op("EnableTimer", &DecisionPanelManager::EnableTimer);
}};

void DecisionPanelManager::Fields(engine::FieldVisitor& v) {
    v.Visit("timer", timer);
    v.Visit("enableTimerAfterSeconds", enableTimerAfterSeconds);
    v.Visit("decisionText1", decisionText1);
    v.Visit("decisionText2", decisionText2);
    v.Visit("firstDecisions", firstDecisions);
    v.Visit("secondDecisions", secondDecisions);
}

void DecisionPanelManager::OnCreate() {
    links::DecisionPanel = this;
}

void DecisionPanelManager::Start() {
    if (timer) timer->SetActive(false);
    // Scheduled ahead of the early returns below, so the timer comes up even when the lists have
    // no text for this level.
    Invoke("EnableTimer", enableTimerAfterSeconds);
    const int level = StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kLevel);
    // Level 3 reads entry 2. A level of 0 has no entry and leaves both texts as they are.
    if (level < 1) return;
    const auto entry = static_cast<size_t>(level - 1);
    if (entry >= firstDecisions.size()) return;
    if (decisionText1) decisionText1->text = firstDecisions[entry];
    if (entry >= secondDecisions.size()) return;
    if (decisionText2) decisionText2->text = secondDecisions[entry];
}

void DecisionPanelManager::EnableTimer() {
    if (timer) timer->SetActive(true);
}

} // namespace game
