/*
 * Fills a bar by how close the player's head has come to the finish line, and writes two level
 * numbers. Start launches the Follow routine, which sets the labels, empties the bar, waits, finds
 * both ends and then calls ShowProgress frame by frame until the head passes the line. The fill is
 * measured against startDistanceOfFinishLine, taken once after the wait.
 */
#include "game/progress/ProgressBar.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/shared/StoredProgress.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

namespace {
constexpr float kTakeHeadAfter = 0.2f;
}

const engine::AutoRegistration ProgressBar::registration{
    [](engine::ComponentRegistry& r) { r.Register<ProgressBar>("ProgressBar"); }};

void ProgressBar::Fields(engine::FieldVisitor& v) {
    v.Visit("playerTransform", playerTransform);
    v.Visit("im", im);
    v.Visit("finishLineTransform", finishLineTransform);
    v.Visit("startPosOfPlayer", startPosOfPlayer);
    v.Visit("startDistanceOfFinishLine", startDistanceOfFinishLine);
    v.Visit("NextLevelText", NextLevelText);
}

void ProgressBar::OnCreate() {
    links::LevelBar = this;
}

void ProgressBar::Start() {
    StartRoutine(Follow());
}

engine::Routine ProgressBar::Follow() {
    const engine::SettingsStore& store = engine::Settings(GetEngine());
    if (NextLevelText)
        NextLevelText->text = engine::FormatInt(
            engine::SaturatingAdd(StoredProgress::Read(store, StoredProgress::kCurrentLevel), 1));
    // Must come before the first ChangeFillAmount, which does nothing while im is empty.
    im = GetComponent<engine::ImageWidget>();
    ChangeFillAmount(0);
    startPosOfPlayer = engine::Vec3(0, 0, 0);
    if (auto* label = Object().GetComponentInChildren<engine::TextWidget>())
        label->text =
            engine::FormatInt(engine::SaturatingAdd(StoredProgress::Read(store, StoredProgress::kLevel), 1));

    co_await engine::WaitSeconds{kTakeHeadAfter};

    playerTransform = links::Player ? links::Player->GetHeadTransform() : nullptr;
    engine::SceneObject* finish = GetEngine().FindWithTag(names::kFinishLine);
    finishLineTransform = finish ? &finish->GetTransform() : nullptr;
    // With either end missing the routine stops here, and the bar stays at the 0 set above.
    if (!playerTransform || !finishLineTransform) co_return;
    startDistanceOfFinishLine = glm::distance(playerTransform->Position(), finishLineTransform->Position());
    if (startDistanceOfFinishLine <= 0) {
        // A head that starts on the line has no way to go: full, rather than a division by zero.
        ChangeFillAmount(1);
        co_return;
    }
    // The test uses z alone, so a head that crosses off to one side still ends the loop; its
    // distance to the line's position might never reach zero.
    while (playerTransform->Position().z < finishLineTransform->Position().z) {
        // Measuring at the end of the frame takes in that frame's movement, including the one that
        // carries the head across.
        co_await engine::EndOfFrame{};
        ShowProgress();
    }
}

void ProgressBar::ShowProgress() {
    const float d = glm::distance(playerTransform->Position(), finishLineTransform->Position());
    // With 50 units at the start and 20 left, the fill is 1 - 20 / 50 = 0.6. Follow has ruled out
    // a zero divisor before it calls this.
    ChangeFillAmount(1 - d / startDistanceOfFinishLine);
}

void ProgressBar::ChangeFillAmount(float value) {
    if (im) im->SetFillAmount(value);
}

} // namespace game
