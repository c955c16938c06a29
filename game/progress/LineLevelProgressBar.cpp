/*
 * Shows the levels reached along a row of circles with a fill line. OnCreate collects the marks,
 * OnEnable runs FillUp to switch them and place the fill, and Update moves the fill towards
 * targetFillAmount. The slots of completedCircles follow the order of the children, which FillUp
 * relies on.
 */
#include "game/progress/LineLevelProgressBar.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/shared/StoredProgress.hpp"

namespace game {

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
    links::LineBar = this;
    const engine::Transform& line = GetTransform();
    for (size_t i = 1; i < line.ChildCount(); ++i) {
        engine::Transform* done = line.Child(i)->Find(names::kDone);
        // A circle without a mark still takes a slot. Leaving it out would shift the later marks,
        // and they would light up one level early.
        completedCircles.push_back(done ? &done->Object() : nullptr);
    }
}

void LineLevelProgressBar::OnEnable() {
    FillUp();
}

void LineLevelProgressBar::FillUp() {
    const int level = StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kLevel);
    if (level < 1 || completedCircles.empty()) return;
    // Past the last circle the line shows the run of as many levels as it has circles that the
    // level is in (11 to 20 for ten circles at level 14), numbered for it and filled as the first run.
    const size_t circles = completedCircles.size();
    // The integer division rounds down to the start of a run. With ten circles, level 14 gives 13
    // / 10 * 10 = 10, so reached is 4; level 10 gives 0, so reached is 10 and the whole row is
    // marked.
    const size_t first = (static_cast<size_t>(level) - 1) / circles * circles;
    const size_t reached = static_cast<size_t>(level) - first;
    if (first > 0) NumberCircles(first);
    for (size_t i = 0; i < circles; ++i) {
        engine::SceneObject* mark = completedCircles[i];
        // A gap among the reached circles ends the work before the fill is touched; a gap further
        // on is skipped.
        if (!mark && i < reached) return;
        if (!mark) continue;
        mark->SetActive(i < reached);
        if (i + 1 == reached)
            if (auto* anim = mark->GetComponent<engine::Animation>()) anim->Play();
    }
    if (reached > fillAmounts.size()) return;
    // reached is at least 1, so the index cannot wrap. With reached at 4 and enough amounts, the
    // fill jumps to entry 3 and the target becomes entry 4.
    if (lineBar_ProgressBar) lineBar_ProgressBar->SetFillAmount(fillAmounts[reached - 1]);
    if (reached >= fillAmounts.size()) return;
    targetFillAmount = fillAmounts[reached];
}

// Each circle's number (its first text) reads the level it stands for: first + 1 onwards.
void LineLevelProgressBar::NumberCircles(size_t first) {
    const engine::Transform& line = GetTransform();
    for (size_t i = 1; i < line.ChildCount(); ++i)
        if (auto* number = line.Child(i)->Object().GetComponentInChildren<engine::TextWidget>())
            number->text = engine::FormatInt(static_cast<int>(first + i));
}

void LineLevelProgressBar::Update() {
    if (!lineBar_ProgressBar) return;
    const float fill = lineBar_ProgressBar->FillAmount();
    // With a fillSpeed of 0.1, a fill of 0.2 and a target of 0.6, one frame gives 0.24. The
    // default of 2 is clamped to 1 and closes the gap in a single frame; unclamped, it would
    // overshoot.
    lineBar_ProgressBar->SetFillAmount(fill + (targetFillAmount - fill) * engine::Clamp01(fillSpeed));
}

} // namespace game
