/*
 * Shows progress along a row of level circles joined by a bar. OnCreate collects the circles' done
 * marks, and each enabling calls FillUp, which switches on the reached marks, sets the bar to the
 * current level's amount and picks the next amount as target. Update then eases the bar towards
 * that target.
 */
#include "game/progress/LineLevelProgressBar.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "game/Names.hpp"
#include "game/progress/StoredProgress.hpp"

namespace game {

LineLevelProgressBar* LineLevelProgressBar::Instance = nullptr;

const engine::AutoRegistration LineLevelProgressBar::registration{
    [](engine::ComponentRegistry& r) { r.Register<LineLevelProgressBar>("LineLevelProgressBar"); }};

void LineLevelProgressBar::Fields(engine::FieldVisitor& v) {
    v.Visit("lineBar_ProgressBar", lineBar_ProgressBar);
    v.Visit("fillSpeed", fillSpeed);
    v.Visit("fillAmounts", fillAmounts);
    v.Visit("targetFillAmount", targetFillAmount);
    v.Visit("completedCircles", completedCircles);
}

void LineLevelProgressBar::OnCreate() {
    Instance = this;
    const engine::Transform& line = GetTransform();
    // Skips the first child, so child 1 becomes entry 0, the mark for level 1.
    for (size_t i = 1; i < line.ChildCount(); ++i) {
        engine::Transform* done = line.Child(i)->Find(names::kDone);
        // A circle without a done mark still adds a null entry, which keeps the later entries
        // lined up with their levels.
        completedCircles.push_back(done ? &done->Object() : nullptr);
    }
}

void LineLevelProgressBar::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void LineLevelProgressBar::OnEnable() {
    FillUp();
}

void LineLevelProgressBar::FillUp() {
    const int level = StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kLevel);
    if (level < 1) return;
    const auto reached = static_cast<size_t>(level);
    for (size_t i = 0; i < reached; ++i) {
        engine::SceneObject* mark = i < completedCircles.size() ? completedCircles[i] : nullptr;
        // A missing mark ends the whole method, so the bar and its target also stay as they were.
        if (!mark) return;
        mark->SetActive(true);
        // Only the newest mark plays its animation; the earlier ones just appear.
        if (i + 1 == reached)
            if (auto* anim = mark->GetComponent<engine::Animation>()) anim->Play();
    }
    if (reached > fillAmounts.size()) return;
    // At level 3 with amounts 0.1, 0.3, 0.5 and 0.7, the bar jumps to 0.5 and the target becomes
    // 0.7.
    if (lineBar_ProgressBar) lineBar_ProgressBar->SetFillAmount(fillAmounts[reached - 1]);
    if (reached >= fillAmounts.size()) return;
    targetFillAmount = fillAmounts[reached];
}

void LineLevelProgressBar::Update() {
    if (!lineBar_ProgressBar) return;
    const float fill = lineBar_ProgressBar->FillAmount();
    // Covers a fixed share of the remaining gap each frame, whatever the frame time: with
    // fillSpeed 0.1, going from 0.5 to 0.7 gives 0.52, then 0.538. The clamp prevents overshooting
    // the target.
    lineBar_ProgressBar->SetFillAmount(fill + (targetFillAmount - fill) * engine::Clamp01(fillSpeed));
}

} // namespace game
