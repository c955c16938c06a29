/*
 * Switches on one of two hint pictures, plays the opening animation and schedules the closing one.
 * Callers reach the box through links::Tutorial, set in OnCreate.
 */
#include "game/level/TutorialBox.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"

namespace game {

const engine::AutoRegistration TutorialBox::registration{[](engine::ComponentRegistry& r) {
    // Invoke and CancelInvoke below use this same name, so a rename must change them all.
    r.Register<TutorialBox>("TutorialBox").Op("HideTutorialBox", &TutorialBox::HideTutorialBox);
}};

void TutorialBox::OnCreate() {
    links::Tutorial = this;
}

void TutorialBox::Start() {
    anim = GetComponent<engine::Animation>();
}

void TutorialBox::ShowTutorialBox(TutorialType type, float hideAfterSeconds) {
    // A hide left from an earlier hint would close this one early: two 5 s hints shown at 0 s and
    // 3 s would hide at 5 s instead of 8 s.
    if (IsInvoking("HideTutorialBox")) CancelInvoke("HideTutorialBox");
    engine::Transform& t = GetTransform();
    engine::Transform* snake = t.Find(names::kEatSnake);
    engine::Transform* sphere = t.Find(names::kEatSphere);
    if (type == TutorialType::EatSnake || type == TutorialType::EatSphere) {
        const bool eatSnake = type == TutorialType::EatSnake;
        if (snake) snake->Object().SetActive(eatSnake);
        if (sphere) sphere->Object().SetActive(!eatSnake);
    }
    if (anim) anim->Play("TutorialBoxIn");
    Invoke("HideTutorialBox", hideAfterSeconds);
}

void TutorialBox::HideTutorialBox() {
    if (anim) anim->Play("TutorialBoxOut");
}

} // namespace game
