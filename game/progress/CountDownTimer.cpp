/*
 * Runs a countdown frame by frame: each Update draws the fill from the remaining time, then takes
 * off the frame's duration and writes the text. Start loads the full time once, while OnEnable
 * only clears the end flag.
 */
#include "game/progress/CountDownTimer.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"

namespace game {

const engine::AutoRegistration CountDownTimer::registration{
    [](engine::ComponentRegistry& r) { r.Register<CountDownTimer>("CountDownTimer"); }};

void CountDownTimer::Fields(engine::FieldVisitor& v) {
    v.Visit("isTimeUp", isTimeUp);
    v.Visit("currentTime", currentTime);
    v.Visit("countDownText", countDownText);
    v.Visit("startingTime", startingTime);
    v.Visit("timerFilledImage", timerFilledImage);
    v.Visit("colorPalette", colorPalette);
}

void CountDownTimer::OnEnable() {
    isTimeUp = false;
}

void CountDownTimer::Start() {
    // Replaces whatever the visited field held with the text widget found among the children.
    countDownText = Object().GetComponentInChildren<engine::TextWidget>();
    currentTime = startingTime;
}

void CountDownTimer::Update() {
    if (isTimeUp) return;
    // The fill is the time before this frame's step, so it empties one frame after the count.
    const float ratio = currentTime / startingTime;
    // The self-comparison is false only for NaN. A startingTime of 0 gives 0 / 0, which becomes a
    // fill of 0 and ends the countdown on its first update.
    const float fill = ratio == ratio ? engine::Clamp01(ratio) : 0.0f;
    if (timerFilledImage) timerFilledImage->SetFillAmount(fill);
    currentTime -= GetTime().deltaTime;
    if (countDownText) countDownText->text = engine::FormatZero(currentTime);
    if (timerFilledImage) timerFilledImage->color = colorPalette.Evaluate(fill);
    if (currentTime <= 0) currentTime = 0;
    // Tests the fill from before the step: from 5 s at 0.5 s a frame, the tenth frame reaches 0
    // and the eleventh hides the object.
    if (fill <= 0) {
        isTimeUp = true;
        Object().SetActive(false);
    }
}

} // namespace game
